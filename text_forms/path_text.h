#pragma once
// Text forms: a file system path as the text that messages and records show.

#include <filesystem>
#include <string>

/// `path` as UTF-8, whatever the platform's native encoding (on Windows the wide path, converted).
[[nodiscard]] std::string path_text(const std::filesystem::path& path);
