/*
 * Saved runs pass through one queue: keep() appends the new run and retry() offers the whole queue
 * to the store in order, so earlier failures go first. Runs the store refuses stay in memory with
 * their files until the next call. The name list is filled from the index at most once, then grows
 * as runs are stored or is replaced whole.
 */
#include "run_history.h"

#include "history_index.h"
#include "machine_name.h"
#include "run_report.h"

RunHistory::RunHistory(const Settings& settings, QObject* parent)
    : QObject(parent), settings_(settings.HISTORY), criteria_(criteria_in_force(settings)),
      channels_(settings.CHANNELS),
      store_(history_folder(settings.HISTORY), {}, settings.HISTORY.folder.empty(),
             index_marker_memory(default_index_path(history_folder(settings.HISTORY)),
                                 history_folder(settings.HISTORY))) {}

std::filesystem::path RunHistory::index_path() const {
    return default_index_path(store_.root());
}

// With three runs waiting and only the second refused, ok is false, waiting is 1 and folder is the
// third run's.
RunHistory::Kept RunHistory::retry() {
    Kept kept;
    kept.folder = store_.root();
    std::vector<Waiting> still;
    bool added = false;
    for (Waiting& w : waiting_) {
        const StoredRun run = store_.add_run(w.summary, w.files);
        if (run.ok) {
            kept.folder = run.folder;
            added = true;
            const QString name = QString::fromStdString(machine_shown(w.summary.machine));
            if (!names_.contains(name, Qt::CaseInsensitive) && !name.isEmpty()) {
                names_.append(name);
                names_.sort(Qt::CaseInsensitive);
                Q_EMIT machine_names_changed(names_);
            }
        } else {
            kept.failure = run.failure;
            still.push_back(std::move(w));
        }
    }
    waiting_ = std::move(still);
    kept.ok = waiting_.empty();
    kept.waiting = static_cast<int>(waiting_.size());
    if (added)
        Q_EMIT runs_added();
    return kept;
}

RunHistory::Kept RunHistory::keep(const RunSummary& summary, const std::vector<RunFile>& files) {
    (void)machine_names(); // so that a new name joins the ones the index knows
    waiting_.push_back({summary, files});
    return retry();
}

QStringList RunHistory::machine_names() {
    if (!names_read_) {
        // Set before the sync, so a failed one isn't tried again on the next call.
        names_read_ = true;
        HistoryIndex index(index_path(), store_.root());
        if (index.sync().ok)
            for (const std::string& name : index.machine_names())
                names_.append(QString::fromStdString(name));
    }
    return names_;
}

void RunHistory::set_machine_names(QStringList names) {
    // Set even when the lists are equal, so a later machine_names() doesn't append the index's
    // names.
    names_read_ = true;
    if (names == names_)
        return;
    names_ = std::move(names);
    Q_EMIT machine_names_changed(names_);
}
