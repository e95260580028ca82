#pragma once
// The window's link to the alignment history: where it is (the `history:` group, else the documents
// folder), keeping each saved report there with its record, the runs it couldn't take yet (kept for
// the next save or a Retry), and the machines' names for the Verification run dialog's Machine field.
// Shared by the window's dialogs, owned by the window. GUI thread.

#include "history_store.h"
#include "settings.h"

#include <QObject>
#include <QStringList>

#include <filesystem>
#include <vector>

class RunHistory : public QObject {
    Q_OBJECT

public:
    RunHistory(const Settings& settings, QObject* parent);

    [[nodiscard]] const HistorySettings& settings() const { return settings_; }
    [[nodiscard]] const std::vector<AcceptanceCriterion>& criteria() const { return criteria_; }
    [[nodiscard]] const std::vector<int>& channels() const { return channels_; }
    [[nodiscard]] const std::filesystem::path& root() const { return store_.root(); }
    /// The index's file on this PC.
    [[nodiscard]] std::filesystem::path index_path() const;
    [[nodiscard]] const HistoryStore& store() const { return store_; }

    /// What keeping a run came to.
    struct Kept {
        bool ok = false;
        std::filesystem::path folder; ///< where the history put them
        std::string failure;          ///< why it didn't; empty when it did
        int waiting = 0;              ///< runs still waiting for the history
    };
    /// Keeps the runs still waiting, then this one; a run the history doesn't take waits for the next.
    Kept keep(const RunSummary& summary, const std::vector<RunFile>& files);
    /// Tries the waiting runs again.
    Kept retry();

    /// The machines the history knows, one name each; read from the index on first use.
    [[nodiscard]] QStringList machine_names();
    /// Takes the machines' names anew (after an import, a save, or the history dialog's reading).
    void set_machine_names(QStringList names);

Q_SIGNALS:
    void machine_names_changed(const QStringList& names);
    /// A run went into the history (the history dialog reads it anew when shown).
    void runs_added();

private:
    struct Waiting {
        RunSummary summary;
        std::vector<RunFile> files;
    };

    HistorySettings settings_;
    std::vector<AcceptanceCriterion> criteria_;
    std::vector<int> channels_;
    HistoryStore store_;
    std::vector<Waiting> waiting_;
    QStringList names_;
    bool names_read_ = false;
};
