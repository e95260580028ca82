#pragma once
// A file written whole or not at all: the bytes go to "<name>.partial" beside it first, which is
// renamed to the file's name only once complete. A failed write leaves neither a half file nor a
// damaged older one, and no ".partial" behind. A writer that can only write to a file name of its own
// (a library) writes to partial_path() and then calls finish_partial_file() or discard_partial_file().

#include <filesystem>
#include <string_view>

/// Writes `bytes` to `path` as above, replacing a file there. Paths reach the system as its native
/// strings (UTF-16 on Windows), so directories named outside the ANSI code page work. Returns false
/// when the file can't be written (no such directory, no permission, a full disk, a directory at `path`).
[[nodiscard]] bool write_file_atomically(const std::filesystem::path& path, std::string_view bytes);

/// "<path>.partial": where the file at `path` is written before it takes its name.
[[nodiscard]] std::filesystem::path partial_path(const std::filesystem::path& path);

/// Gives the complete file at partial_path(`path`) the name `path`, replacing a file there. Returns
/// false when it can't (no partial file, a directory at `path`); the partial file is then removed.
[[nodiscard]] bool finish_partial_file(const std::filesystem::path& path);

/// Removes what a failed writer left at partial_path(`path`), if anything.
void discard_partial_file(const std::filesystem::path& path);
