#pragma once
// Windows only: why the system could not load the amplifier library, in words that say what is wrong.

#include <filesystem>
#include <string>

/// The reason for the load error `code` (GetLastError after LoadLibraryExW) of the library at `path`:
/// words of the program's own for the common codes (a library that isn't 64-bit, a DLL it needs that
/// is missing or of another version, a failed initialisation); the system's text for the others, its
/// inserts filled with the library's file name. On one line.
[[nodiscard]] std::string library_load_error_text(unsigned long code, const std::filesystem::path& path);
