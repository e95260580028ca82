#pragma once
// What the history's dialog shows, as plain data: read on a job's thread (the index's sync, through
// HistoryOverview, its Qt Sql connection made, used and closed there) and handed to the GUI thread,
// which shows it without touching the folder or the index.

#include "history_overview.h"

#include <QDate>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

struct HistoryReading {
    bool read = false; ///< false until the first reading ends: nothing has been read yet
    IndexSync sync;
    std::vector<MachineOverview> machines;
    std::map<std::string, std::vector<IndexedRun>> runs; ///< by machine key, each by date
    std::map<std::string, Trend> trends;                 ///< by machine key

    /// The runs of the machine `key`, by date; none for a key not read.
    [[nodiscard]] const std::vector<IndexedRun>& runs_of(const std::string& key) const;
    [[nodiscard]] Trend trend_of(const std::string& key) const;
};

/// Brings the index `index` of the history folder `root` up to date and reads it, the due dates as on
/// `today`. Waits on the folder and the index: never on the GUI thread.
[[nodiscard]] HistoryReading read_history(const std::filesystem::path& root,
                                          const std::filesystem::path& index, const HistorySettings& settings,
                                          QDate today);
