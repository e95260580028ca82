#pragma once
// A path as UTF-8 text, for the expected text of messages that name files.

#include <filesystem>
#include <string>

/// `path` in UTF-8, whatever the platform's own encoding of paths.
[[nodiscard]] inline std::string utf8(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return {text.begin(), text.end()};
}
