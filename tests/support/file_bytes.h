#pragma once
// A file's whole content, for tests that read back what was written.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

/// The bytes of `path` as they are on disk (no line-end translation); empty when it can't be read.
[[nodiscard]] inline std::string file_bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
