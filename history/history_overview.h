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

/// A run's kept file, to be opened.
struct KeptFile {
    bool listed = false;        ///< the run lists a file of that role
    std::filesystem::path path; ///< where it is, when it can be opened
    std::string refusal;        ///< why it can't: "a link that leads out of the folder (to ...)", "missing"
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
    /// The run's file of `role` ("pdf", "record"), when it is a regular file inside the history
    /// (folder_file.h); a link out of it, a FIFO or a device is never handed to a viewer or reader.
    [[nodiscard]] KeptFile kept_file(const IndexedRun& run, const std::string& role) const;

private:
    std::filesystem::path root_;
    HistorySettings settings_;
    HistoryIndex index_;
    std::vector<IndexedRun> runs_;
    std::map<std::string, std::vector<std::size_t>> by_machine_;
    std::vector<MachineOverview> machines_;
};
