#pragma once
// The history folder, the truth of the history: a folder per machine (machine_name.h) holding each
// saved run's files and, written last, its manifest (manifest.h). Files are only ever added, each
// created exclusively (never a rename over another's file, never an edit), so that several lab PCs
// may save into one folder on a network share at the same moment and lose nothing. Adding a run again
// (a Retry after the share was gone) adds only what is missing. The folder's root carries the
// history's marker (history_marker.h): a save goes only into the history this PC saw at that path.

#include "history_marker.h"
#include "manifest.h"
#include "run_summary.h"
#include "settings.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

/// The largest file of a run the history takes (a report's PDF, CSV or workbook, or a record): the
/// program writes none near this; a larger one, or a link to an endless one, is refused rather than read.
inline constexpr std::int64_t RUN_FILE_MAX_BYTES = 64 * 1024 * 1024;

/// A file of a run to be kept: where it is now and what it is.
struct RunFile {
    std::filesystem::path source;
    std::string role; ///< "pdf", "csv", "xlsx", "record"
};

/// What adding a run came to.
struct StoredRun {
    bool ok = false;
    std::filesystem::path folder;             ///< the machine's folder
    std::filesystem::path manifest;           ///< written, or found there already; empty on failure
    std::vector<std::filesystem::path> files; ///< the run's files in the folder, in the order given
    std::string failure;                      ///< why not, in words: "<path>: <reason>"; empty on success
};

/// "alignment_history" in the user's documents folder.
[[nodiscard]] std::filesystem::path default_history_folder();

/// The configured folder, or the default one.
[[nodiscard]] std::filesystem::path history_folder(const HistorySettings& settings);

class HistoryStore {
public:
    /// Called before each file is created in the history; tests stand in for a share gone mid-save.
    using BeforeWrite = std::function<void(const std::filesystem::path& file)>;

    /// `may_make_root`: whether a save may make the history's folder itself (the default folder in the
    /// documents, the first time). A configured folder is never made by a save: missing, it is a share
    /// not connected or a folder moved, and the files must not land on the local disk unseen.
    /// `marker`: what this PC saw of the history's marker at `root` (its index keeps it); without it, any
    /// folder at the path is taken as the history.
    explicit HistoryStore(std::filesystem::path root, BeforeWrite before_write = {},
                          bool may_make_root = true, MarkerMemory marker = {});

    [[nodiscard]] const std::filesystem::path& root() const { return root_; }

    /// Copies `files` into the folder of `summary.machine` and writes their manifest last. Nothing is
    /// written into a root whose marker is missing while this PC saw one there, or is another history's
    /// ("the history is not reachable"); a root without one that this PC never saw one in gets its
    /// marker first (the history's first use), and this PC remembers it. Each source is
    /// read as outside input of its own folder (folder_file.h), at most RUN_FILE_MAX_BYTES. A file that
    /// is there already with the same content is taken as it is (a run added again); another file of
    /// that name keeps its name and this one gets "<stem>_2", "_3" ... On failure nothing that was
    /// there is touched; the run's own files stay where they were.
    [[nodiscard]] StoredRun add_run(const RunSummary& summary, const std::vector<RunFile>& files) const;

private:
    std::filesystem::path root_;
    BeforeWrite before_write_;
    bool may_make_root_ = true;
    MarkerMemory marker_;

    /// The id of the marker at the root, written where the history is first used; "" and `failure` set
    /// when the root is not the history this PC saw there, or its marker can't be written.
    [[nodiscard]] std::string reach_root(std::string& failure) const;
};

/// Creates `path` with `bytes` and nothing else there before (exclusive creation). Returns "" or why
/// not; "exists" when a file of that name is there.
[[nodiscard]] std::string create_new_file(const std::filesystem::path& path, const QByteArray& bytes);
