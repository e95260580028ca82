#pragma once
// The history's marker: a short text file in the history folder's root, written the first time the
// history is used (the default folder made, or the first save into a configured folder that has none),
// with an id made at random then. Each PC remembers the id it found there (its index keeps it,
// history_index.h), so that a folder at the history's path without it, or with another history's, is
// told apart from the history itself: on Linux an unmounted share leaves its mount point behind, an
// empty folder, and a save into it would land on the local disk, where the share never gets it.

#include <QByteArray>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

/// The marker's name in the history's root.
inline constexpr const char* HISTORY_MARKER_NAME = ".alignment_history";

/// The most of it read: the program writes about 300 bytes.
inline constexpr std::int64_t HISTORY_MARKER_MAX_BYTES = 4096;

/// The marker at a history's root, as read (outside input: a regular file inside the root, bounded).
struct MarkerRead {
    bool missing = false; ///< nothing of that name there
    std::string id;       ///< its id; empty when missing or refused
    /// Why it can't be taken as a marker ("a FIFO, not a file", "not a marker as this program writes
    /// it"); empty when it can or is missing.
    std::string refusal;
};

/// The marker at `root`.
[[nodiscard]] MarkerRead read_history_marker(const std::filesystem::path& root);

/// Why the folder whose marker is `there` is not the history this PC saw at that path (`seen`: the id
/// it last found there, "" when none), in words after "the history is not reachable: "; "" when it is.
/// A folder without a marker that this PC never saw one in is the history's first use: "".
[[nodiscard]] std::string marker_mismatch(const MarkerRead& there, const std::string& seen);

/// A new marker's id: 32 hex digits from the system's random source.
[[nodiscard]] std::string new_marker_id();

/// The marker's text with `id`: what the file is, the id, this PC's name and the time (UTC).
[[nodiscard]] QByteArray history_marker_text(const std::string& id);

/// What this PC saw of a history's marker, kept by whoever keeps it (the PC's index of the folder:
/// index_marker_memory in history_index.h). Either may be empty: nothing seen, nothing kept.
struct MarkerMemory {
    std::function<std::string()> seen;                   ///< the id last found there; "" when none
    std::function<void(const std::string& id)> remember; ///< keeps the id found there now
};
