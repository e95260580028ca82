#pragma once
// The input files a fuzzer's replay goes through: its seed corpus and its findings, one file each.

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

/// One input file; a case prints as its file name alone, so the test's name is the same in every checkout.
struct InputFile {
    std::filesystem::path path;
    friend void PrintTo(const InputFile& file, std::ostream* os) { *os << file.path.filename().string(); }
};

/// Every file in `dir` but its README.md, in name order.
inline std::vector<InputFile> files_in(const std::filesystem::path& dir) {
    std::vector<InputFile> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (entry.is_regular_file() && entry.path().filename() != "README.md") {
            files.push_back({entry.path()});
        }
    }
    std::sort(files.begin(), files.end(),
              [](const InputFile& a, const InputFile& b) { return a.path < b.path; });
    return files;
}

/// The test's name for an input: its file name without the extension, letters and digits only.
inline std::string input_test_name(const testing::TestParamInfo<InputFile>& info) {
    std::string name = info.param.path.stem().string();
    std::replace_if(
        name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
    return name;
}
