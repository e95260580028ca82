/*
 * Copies a HistoryOverview's machines, runs and trends into a plain HistoryReading that can be
 * used after the overview is gone.
 */
#include "history_reading.h"

#include <cmath>

const std::vector<IndexedRun>& HistoryReading::runs_of(const std::string& key) const {
    // Static, so that the reference returned for an unknown key stays valid.
    static const std::vector<IndexedRun> none;
    const auto it = runs.find(key);
    return it != runs.end() ? it->second : none;
}

Trend HistoryReading::trend_of(const std::string& key) const {
    const auto it = trends.find(key);
    if (it != trends.end())
        return it->second;
    // A NaN limit marks that no limit is known.
    Trend none;
    none.limit_percent = std::nan("");
    return none;
}

HistoryReading read_history(const std::filesystem::path& root, const std::filesystem::path& index,
                            const HistorySettings& settings, QDate today) {
    HistoryReading reading;
    HistoryOverview overview(root, index, settings);
    reading.sync = overview.load(today);
    // Set whatever load() returned; a failure shows only in `sync`.
    reading.read = true;
    reading.machines = overview.machines();
    for (const MachineOverview& m : reading.machines) {
        // Makes an entry even for a machine without runs.
        std::vector<IndexedRun>& runs = reading.runs[m.key];
        for (const IndexedRun* run : overview.runs_of(m.key))
            runs.push_back(*run);
        reading.trends[m.key] = overview.trend_of(m.key);
    }
    return reading;
}
