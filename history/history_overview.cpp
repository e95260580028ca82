/*
 * Syncs the index, groups its runs by machine and derives each machine's name, counts and due
 * state; trends and kept files are then worked out on request. load() fills all the state the
 * machine queries answer from, so it comes first. Machines refer to their runs by position in
 * runs_, which therefore must not be reordered or shortened after the grouping.
 */
#include "history_overview.h"

#include "folder_file.h"
#include "path_text.h"
#include "qt_path.h"

#include <QFileInfo>
#include <QString>

#include <algorithm>
#include <cmath>

// Members are initialised in the order they are declared, so root_ has taken its copy before root
// is moved into index_.
HistoryOverview::HistoryOverview(std::filesystem::path root, std::filesystem::path index,
                                 HistorySettings settings)
    : root_(root), settings_(std::move(settings)), index_(std::move(index), std::move(root)) {}

IndexSync HistoryOverview::load(QDate today) {
    runs_.clear();
    by_machine_.clear();
    machines_.clear();
    // A configured folder that isn't there is a share not connected or a folder moved, not a history
    // without runs: nothing is listed (no machine is shown due for want of its runs), and the index keeps
    // what it last saw. The default folder is only made by the first save.
    if (!settings_.folder.empty() && !QFileInfo(qt_path(root_)).isDir()) {
        IndexSync unreachable;
        unreachable.error =
            "The history's folder " + path_text(root_) +
            " is not reachable: it isn't there (a share not connected, or the folder moved?). "
            "Its runs are shown again once it is back.";
        return unreachable;
    }
    const IndexSync sync = index_.sync();
    runs_ = index_.runs();
    by_machine_.clear();
    machines_.clear();
    // A manifest that can't be read belongs to the machine whose folder it lies in, where another run
    // there says which machine that is.
    std::map<std::string, std::string> folder_machine;
    const auto folder = [](const IndexedRun& run) { return run.manifest.substr(0, run.manifest.find('/')); };
    // emplace() keeps the first key found for a folder, so later readable runs there don't change
    // it. For "m1/a.manifest.json" the folder is "m1".
    for (const IndexedRun& run : runs_)
        if (run.unreadable.empty())
            folder_machine.emplace(folder(run), run.machine_key);
    // Has to precede the grouping, which goes by machine_key. A run in a folder without any
    // readable manifest keeps the key it came with.
    for (IndexedRun& run : runs_)
        if (!run.unreadable.empty())
            if (const auto it = folder_machine.find(folder(run)); it != folder_machine.end())
                run.machine_key = it->second;
    for (std::size_t i = 0; i < runs_.size(); ++i)
        by_machine_[runs_[i].machine_key].push_back(i);
    // Runs given another key above can be out of date order within their new group, so each group
    // is sorted again. Equal dates keep their order in runs_.
    for (auto& [key, indexes] : by_machine_)
        std::stable_sort(indexes.begin(), indexes.end(), [&](std::size_t a, std::size_t b) {
            return runs_[a].summary.date < runs_[b].summary.date;
        });
    for (const auto& [key, indexes] : by_machine_) {
        MachineOverview m;
        m.key = key;
        std::vector<DatedVerdict> dated;
        for (const std::size_t i : indexes) {
            const IndexedRun& run = runs_[i];
            ++m.runs;
            // An unreadable run is counted but gives no verdict to the due state, and its name
            // serves only until a readable run supplies one. Three runs with one unreadable give
            // runs 3, unreadable 1 and two dated verdicts.
            if (!run.unreadable.empty()) {
                ++m.unreadable;
                if (m.name.empty())
                    m.name = run.summary.machine;
                continue;
            }
            m.name = run.summary.machine; // runs are by date: the latest spelling stays
            dated.push_back({date_of(run.summary.date), run.summary.verdict});
        }
        m.due = due_status(dated, today, settings_.interval_days, settings_.due_soon_days);
        machines_.push_back(std::move(m));
    }
    return sync;
}

// The pointers lead into runs_ and are invalid after the next load(). An unknown key gives an
// empty list.
std::vector<const IndexedRun*> HistoryOverview::runs_of(const std::string& key) const {
    std::vector<const IndexedRun*> runs;
    const auto it = by_machine_.find(key);
    if (it != by_machine_.end())
        for (const std::size_t i : it->second)
            runs.push_back(&runs_[i]);
    return runs;
}

Trend HistoryOverview::trend_of(const std::string& key) const {
    Trend trend;
    // Replaces the struct's default of 0.0, which would read as a real limit when no run states
    // one.
    trend.limit_percent = std::nan("");
    for (const IndexedRun* run : runs_of(key)) {
        if (!run->unreadable.empty())
            continue;
        const QDate date = date_of(run->summary.date);
        if (!date.isValid())
            continue;
        // Runs come by date, so the last finite limit wins: 2.0 followed by a run without one
        // stays 2.0.
        if (std::isfinite(run->summary.limit_percent))
            trend.limit_percent = run->summary.limit_percent;
        for (const PlaneFigure& f : run->summary.worst) {
            // Skipped before the series is looked up, so a plane without a finite figure gets no
            // empty series.
            if (!std::isfinite(f.percent))
                continue;
            auto series = std::find_if(trend.series.begin(), trend.series.end(),
                                       [&](const TrendSeries& s) { return s.plane == f.plane; });
            if (series == trend.series.end()) {
                trend.series.push_back({f.plane, {}});
                // push_back() may move the elements, so the iterator is taken anew.
                series = std::prev(trend.series.end());
            }
            series->points.push_back({date, f.percent, f.expanded});
        }
    }
    return trend;
}

std::filesystem::path HistoryOverview::folder_of(const IndexedRun& run) const {
    return root_ / fs_path(QString::fromStdString(run.manifest)).parent_path();
}

// The first file listed with the role decides. An empty result means none is listed; otherwise
// either the path or the refusal is filled in.
KeptFile HistoryOverview::kept_file(const IndexedRun& run, const std::string& role) const {
    for (const ManifestFile& f : run.files)
        if (f.role == role) {
            const std::filesystem::path path = folder_of(run) / fs_path(QString::fromStdString(f.name));
            // Checked against the history's root at the moment of the call, so a file removed
            // since the last sync is refused here.
            const FolderEntry entry = folder_entry(root_, path);
            if (entry.kind != EntryKind::file)
                return {true, {}, entry.words};
            return {true, path, {}};
        }
    return {};
}
