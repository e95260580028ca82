#pragma once
// A path as a C library takes it that opens its files with fopen(): on Windows in the ANSI code page,
// which can't spell every folder's name, elsewhere the path's bytes as they are.

#include <filesystem>
#include <optional>
#include <string>

/// `path` as fopen() opens it: on Windows its ANSI form; where that can't spell it, the short (8.3)
/// form of its directory with the file name (which must then be spelt in the ANSI code page, as ASCII
/// always is); nothing when neither can (a volume without short names). Elsewhere the native string.
/// The directory must exist for its short form.
[[nodiscard]] std::optional<std::string> narrow_file_name(const std::filesystem::path& path);
