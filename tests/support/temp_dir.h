/*
 * Creates a uniquely named directory on construction, writes test files below it on request, and
 * deletes the tree on destruction. Copying is disabled, so no two objects delete the same
 * directory.
 */
#pragma once
// A fresh directory under the system's temporary directory, removed with everything in it at scope end.

#include <atomic>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>

class TempDir {
public:
    TempDir() {
        static std::atomic<int> counter{0};
        std::random_device random;
        const std::filesystem::path base = std::filesystem::canonical(std::filesystem::temp_directory_path());
        // The random part separates test processes, the counter separates objects within one
        // process.
        path_ = base / ("alignment_test_" + std::to_string(random()) + "_" + std::to_string(counter++));
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        // With an error code a failed removal is ignored; an exception leaving a destructor would
        // end the process.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    [[nodiscard]] const std::filesystem::path& path() const { return path_; }

    /// Writes `content` to `relative`, creating its directories.
    void write(const std::filesystem::path& relative, std::string_view content) const {
        // `relative` must not be absolute: the `/` operator would then drop `path_`.
        const std::filesystem::path target = path_ / relative;
        std::filesystem::create_directories(target.parent_path());
        std::ofstream out(target, std::ios::binary);
        out.write(content.data(), static_cast<std::streamsize>(content.size()));
    }

private:
    std::filesystem::path path_;
};
