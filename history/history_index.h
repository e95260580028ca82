#pragma once
// The index of the history folder: a cache in SQLite (Qt Sql's QSQLITE driver), kept per PC in the
// application's local data folder and never on the share. Each sync brings it up to date with the
// folder: built when missing, the manifests it doesn't list added and those gone dropped, and rebuilt
// from the folder when it is damaged or another program's (saying so once). Every statement takes its
// values as bound parameters.
//
// Schema (version 1):
//   meta(key TEXT PRIMARY KEY, value TEXT)         format, version, root
//   runs(id INTEGER PRIMARY KEY, manifest TEXT UNIQUE, machine_key, machine, date, operator,
//        probe_serial, calibration_due, plan, criterion, limit_percent REAL, verdict, unreadable)
//   figures(run_id, kind ('worst', 'as_found', 'as_left'), plane, percent REAL, expanded REAL)
//   files(run_id, role, name, size INTEGER, sha256)

#include "manifest.h"
#include "run_summary.h"

#include <QString>

#include <filesystem>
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
    bool ok = false;
    bool rebuilt = false; ///< built anew from the folder
    int added = 0;
    int removed = 0;
    std::string note;  ///< "The history's index was damaged; it has been rebuilt from the folder." once
    std::string error; ///< why the index can't be used at all; empty when ok
};

/// The index's file for the history folder `root`: "history_index_<hash>.sqlite" in the application's
/// local data folder.
[[nodiscard]] std::filesystem::path default_index_path(const std::filesystem::path& root);

class HistoryIndex {
public:
    HistoryIndex(std::filesystem::path database, std::filesystem::path root);
    ~HistoryIndex();
    HistoryIndex(const HistoryIndex&) = delete;
    HistoryIndex& operator=(const HistoryIndex&) = delete;

    /// Opens the index (making it where missing) and brings it up to date with the folder.
    IndexSync sync();

    /// Every run, by machine key, then date. Empty before a successful sync.
    [[nodiscard]] std::vector<IndexedRun> runs() const;
    /// The runs of one machine (by machine_key), by date.
    [[nodiscard]] std::vector<IndexedRun> runs_of(const std::string& machine_key) const;
    /// The machines' names, one per machine (its latest run's spelling), sorted.
    [[nodiscard]] std::vector<std::string> machine_names() const;

    [[nodiscard]] const std::filesystem::path& database() const { return database_; }
    [[nodiscard]] const std::filesystem::path& root() const { return root_; }

private:
    [[nodiscard]] bool open();
    void close();
    [[nodiscard]] bool create_schema();
    /// "" when the index is this program's for this folder; else why not.
    [[nodiscard]] std::string foreign_reason() const;
    [[nodiscard]] bool add(const std::string& relative);
    [[nodiscard]] std::vector<IndexedRun> select(const QString& where, const QString& key) const;

    std::filesystem::path database_;
    std::filesystem::path root_;
    QString connection_;
    bool open_ = false;
};
