#pragma once
// A file written whole or not at all: the bytes go to "<name>.partial" beside it first, which is
// renamed to the file's name only once complete. A failed write leaves neither a half file nor a
// damaged older one, and no ".partial" behind.

#include <filesystem>
#include <string_view>

/// Writes `bytes` to `path` as above, replacing a file there. Paths reach the system as its native
/// strings (UTF-16 on Windows), so directories named outside the ANSI code page work. Returns false
/// when the file can't be written (no such directory, no permission, a full disk, a directory at `path`).
[[nodiscard]] bool write_file_atomically(const std::filesystem::path& path, std::string_view bytes);
