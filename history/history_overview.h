#pragma once
// The history as its dialog shows it: the machines with their last verification, verdict and due
// state on a given day, each machine's runs, and its trend (the worst machine bending per run and
// plane against the date, with the criterion's limit). State only; the dialog shows it.

#include "due_dates.h"
#include "history_index.h"
#include "settings.h"

#include <QDate>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

struct MachineOverview {
    std::string key;
    std::string name; ///< its latest run's spelling
    int runs = 0;
    int unreadable = 0; ///< runs whose manifest can't be read
    DueStatus due;
};

struct TrendPoint {
    QDate date;
    double percent = 0.0;
    double expanded = 0.0; ///< NaN when unknown
};

struct TrendSeries {
    std::string plane;
    std::vector<TrendPoint> points; ///< by date
};

struct Trend {
    std::vector<TrendSeries> series; ///< per plane, in the order the runs first name them
    double limit_percent = 0.0;      ///< the latest run's criterion's; NaN when none states one
};

class HistoryOverview {
public:
    HistoryOverview(std::filesystem::path root, std::filesystem::path index, HistorySettings settings);

    /// Brings the index up to date with the folder and reads it, the due dates as on `today`.
    IndexSync load(QDate today);

    [[nodiscard]] const std::vector<MachineOverview>& machines() const { return machines_; }
    /// The runs of the machine `key`, by date.
    [[nodiscard]] std::vector<const IndexedRun*> runs_of(const std::string& key) const;
    [[nodiscard]] Trend trend_of(const std::string& key) const;
    [[nodiscard]] const std::filesystem::path& root() const { return root_; }
    [[nodiscard]] const HistorySettings& settings() const { return settings_; }
    /// The folder of a run's files.
    [[nodiscard]] std::filesystem::path folder_of(const IndexedRun& run) const;

private:
    std::filesystem::path root_;
    HistorySettings settings_;
    HistoryIndex index_;
    std::vector<IndexedRun> runs_;
    std::map<std::string, std::vector<std::size_t>> by_machine_;
    std::vector<MachineOverview> machines_;
};
