#pragma once
// The index of the history folder: a cache in SQLite (Qt Sql's QSQLITE driver), kept per PC in the
// application's local data folder and never on the share. Each sync brings it up to date with the
// folder: built when missing, the manifests it doesn't list added and those gone dropped. The cache is
// never fought over: two instances on one PC wait for each other's short writes (index_file.h); a file
// damaged, altered or another program's is set aside and rebuilt from the folder (saying so once); one
// that can't be used as it is (locked beyond the wait, read only) is left as it is, and the runs are
// read from it and the folder into an index in memory for this time (saying why). Every statement
// takes its values as bound parameters. The folder is synced only while it is the history this PC saw
// at that path (its marker, history_marker.h, whose id the meta table keeps); else nothing is listed
// and the index stays as it was.
//
// Schema (version 1):
//   meta(key TEXT PRIMARY KEY, value TEXT)         format, version, root; marker (the id of the
//                                                  folder's marker last found; none in an index of an
//                                                  earlier version, or before the first marker)
//   runs(id INTEGER PRIMARY KEY, manifest TEXT UNIQUE, machine_key, machine, date, operator,
//        probe_serial, calibration_due, plan, criterion, limit_percent REAL, verdict, unreadable)
//   figures(run_id, kind ('worst', 'as_found', 'as_left'), plane, percent REAL, expanded REAL)
//   files(run_id, role, name, size INTEGER, sha256)

#include "history_marker.h"
#include "index_file.h"
#include "manifest.h"
#include "run_summary.h"

#include <QString>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

/// A run as the index lists it.
struct IndexedRun {
    std::string manifest; ///< relative to the history folder: "<machine folder>/<name>.manifest.json"
    std::string machine_key;
    RunSummary summary; ///< the machine is the folder's name when the manifest is unreadable
    std::vector<ManifestFile> files;
    std::string unreadable; ///< why the manifest can't be read; empty when it can
};

/// What a sync did.
struct IndexSync {
    bool ok = false;        ///< every run of the folder is listed
    bool rebuilt = false;   ///< built anew from the folder
    bool in_memory = false; ///< the file can't be used as it is: the runs listed are in memory, this time
    int added = 0;
    int removed = 0;
    /// Why the file was rebuilt ("The history's index was damaged (...); it has been set aside as ...
    /// and rebuilt from the folder.") or isn't kept up to date ("... is read only (...); the runs shown
    /// are read from the folder ..."); empty when all is well.
    std::string note;
    std::string error; ///< why the runs can't be listed at all; empty when ok
};

/// The index's file for the history folder `root`: "history_index_<hash>.sqlite" in the application's
/// local data folder.
[[nodiscard]] std::filesystem::path default_index_path(const std::filesystem::path& root);

/// This PC's memory of the marker of the history folder `root`, kept in its index `database` (the
/// meta table's `marker`), for HistoryStore. Each use opens the file for a moment, in the caller's thread.
[[nodiscard]] MarkerMemory index_marker_memory(std::filesystem::path database, std::filesystem::path root);

class HistoryIndex {
public:
    HistoryIndex(std::filesystem::path database, std::filesystem::path root);
    ~HistoryIndex();
    HistoryIndex(const HistoryIndex&) = delete;
    HistoryIndex& operator=(const HistoryIndex&) = delete;

    /// Opens the index (making it where missing) and brings it up to date with the folder. Where the
    /// file can't be used as it is, an index in memory stands in for it until the next sync. Another's
    /// lock is waited for up to INDEX_BUSY_MS, then read around. A folder whose marker is missing while
    /// this PC saw one there, or is another history's, is not synced: the error says so.
    IndexSync sync();

    /// The id of the folder's marker this PC last found there, as the meta table keeps it; "" when none
    /// was (an index of an earlier version keeps none), the file isn't there (it is never made by this),
    /// or it can't be read within `wait_ms` of another's lock. A connection of its own: a sync's stays open.
    [[nodiscard]] std::string seen_marker(int wait_ms = INDEX_BUSY_MS) const;
    /// Keeps `id` as the marker found in the folder, making the index's file where there is none (a
    /// damaged one is left for the next sync to set aside). Returns "" or why not.
    std::string remember_marker(const std::string& id) const;

    /// Every run, by machine key, then date. Empty before a successful sync.
    [[nodiscard]] std::vector<IndexedRun> runs() const;
    /// The runs of one machine (by machine_key), by date.
    [[nodiscard]] std::vector<IndexedRun> runs_of(const std::string& machine_key) const;
    /// The machines' names, one per machine (its latest run's spelling), sorted.
    [[nodiscard]] std::vector<std::string> machine_names() const;

    [[nodiscard]] const std::filesystem::path& database() const { return database_; }
    [[nodiscard]] const std::filesystem::path& root() const { return root_; }

private:
    using Parsed = std::map<std::string, IndexedRun>; ///< manifests read in this sync, by relative path

    void close();
    /// Syncs the file; `readable_` says whether it passed its check (so that it can seed one in memory).
    [[nodiscard]] IndexState sync_file(const std::set<std::string>& on_disk, Parsed& parsed,
                                       IndexSync& result);
    /// Sets the damaged file aside, under a lock file so that two instances don't both, and syncs anew.
    [[nodiscard]] IndexState repair(IndexState damage, const std::set<std::string>& on_disk, Parsed& parsed,
                                    IndexSync& result);
    /// The runs in an index in memory: the file's where it could be read, brought up to date.
    [[nodiscard]] IndexState sync_in_memory(const std::set<std::string>& on_disk, Parsed& parsed,
                                            IndexSync& result);
    /// Adds what the open index doesn't list and drops what is gone, in one short write transaction
    /// (none when nothing changed), the manifests read before it.
    [[nodiscard]] IndexState bring_up_to_date(const std::set<std::string>& on_disk, Parsed& parsed,
                                              IndexSync& result);
    [[nodiscard]] std::vector<IndexedRun> select(const QString& where, const QString& key,
                                                 std::string* failure = nullptr) const;

    std::filesystem::path database_;
    std::filesystem::path root_;
    QString connection_;
    bool open_ = false;
    bool readable_ = false;
};
