#pragma once
// Reading a file of a folder that others write into (the history folder on a lab's share, a folder of
// older files to import): outside input, which can be anything. Only a regular file is opened, never a
// FIFO, a device or a socket (one could block the reader for good, another never end); a link is
// followed only while it stays inside the folder; and no more than a stated bound is read, so that a
// link to /dev/zero or a file that keeps growing can neither fill the memory nor keep the reader
// spinning. Each refusal says why, in words.

#include <QByteArray>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

/// What an entry of a folder is, links followed while they stay inside the folder.
enum class EntryKind {
    file,        ///< a regular file, or a link inside the folder to one
    folder,      ///< a folder, or a link inside the folder to one
    link_out,    ///< a link that leads out of the folder (or an entry reached through one)
    broken_link, ///< a link to nothing, or in a circle
    special,     ///< a FIFO, a device or a socket
    missing,     ///< nothing of that name
    unknown,     ///< can't be told (no permission, the share gone)
};

struct FolderEntry {
    EntryKind kind = EntryKind::missing;
    std::filesystem::path resolved; ///< where it leads, every link followed; for a file or a folder
    /// Why it can't be taken as a file, in words ("a link that leads out of the folder (to /dev/zero)",
    /// "a FIFO, not a file"); empty for a file.
    std::string words;
};

/// What `path`, an entry somewhere inside `folder`, is.
[[nodiscard]] FolderEntry folder_entry(const std::filesystem::path& folder,
                                       const std::filesystem::path& path);

/// "1 MiB", "64 MiB", "500 bytes": a bound as a refusal names it.
[[nodiscard]] std::string bytes_text(std::int64_t bytes);

/// A file's bytes, or why not.
struct FolderFileRead {
    std::optional<QByteArray> bytes;
    std::string refusal; ///< "a FIFO, not a file", "larger than 1 MiB", "can't be read: ..."
};

/// The whole file at `path` inside `folder`, when it is a regular file (see folder_entry) of at most
/// `max_bytes`. Never reads more than `max_bytes` + 1 bytes.
[[nodiscard]] FolderFileRead read_folder_file(const std::filesystem::path& folder,
                                              const std::filesystem::path& path, std::int64_t max_bytes);

/// The SHA-256 of a file's first bytes, read in pieces.
struct FolderFileHash {
    std::string sha256;    ///< lower-case hex, of the bytes read; empty when refused
    std::int64_t size = 0; ///< bytes read
    bool longer = false;   ///< the file holds more than the bound: the hash is of its first bytes only
    std::string refusal;   ///< why it can't be read, as for read_folder_file
};

/// Hashes the regular file at `path` inside `folder`, reading at most `max_bytes` + 1 bytes, so that a
/// file that keeps growing ends the reading as soon as it passes the bound.
[[nodiscard]] FolderFileHash hash_folder_file(const std::filesystem::path& folder,
                                              const std::filesystem::path& path, std::int64_t max_bytes);
