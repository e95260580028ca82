#pragma once
// The alignment history's dialog: the machines with their last verification, verdict and when each is
// due (red overdue, amber due soon, always with the reason in words), the selected machine's runs with
// their PDF and record, its trend, importing a folder of older files, and checking every kept file.
// A view of HistoryReading (history_reading.h); non-modal, owned by the main window.
//
// The folder lives on a lab's share, which may be slow, stalled or gone: reading it (the index's sync),
// Import and Check files run as a background job (background_job.h), one at a time, with a progress
// line and Cancel; closing the dialog cancels it. The dialog opens at once with what it showed last and
// fills in when the reading ends.

#include "background_job.h"
#include "history_reading.h"

#include <QDialog>
#include <QString>

#include <filesystem>
#include <functional>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class RunHistory;
class TrendChart;

class HistoryDialog : public QDialog {
    Q_OBJECT

public:
    /// `today`: the day the due dates are reckoned on (the clock's by default).
    HistoryDialog(RunHistory& history, QWidget* parent, std::function<QDate()> today = {});
    ~HistoryDialog() override;

    /// Called on the job's thread at each file a job is at (the folder itself, as a reading starts), before
    /// it is read; tests hold a job there, as a read on a dead share would.
    using StepHook = std::function<void(const std::filesystem::path& file)>;

    /// Reads the folder anew (through the index) in the background and shows it when done. While
    /// another job runs, the reading follows it.
    void reload();
    /// Shows the runs and trend of the machine in row `row` of the machines' table.
    void select_machine(int row);
    /// Imports the records and reports of `folder` in the background, then shows what became of each
    /// file. Refused while another job runs.
    void import_folder(const QString& folder);
    /// Recomputes every kept file's SHA-256 in the background and shows what changed, is missing or is
    /// unlisted. Refused while another job runs.
    void check_files();
    /// Cancels the running job at once (even one held in a read that hangs) and says so.
    void cancel();

    [[nodiscard]] bool busy() const;
    /// The running job's progress line; empty when none runs.
    [[nodiscard]] QString progress() const;
    void set_step_hook(StepHook hook) { step_hook_ = std::move(hook); }

    [[nodiscard]] const HistoryReading& reading() const { return reading_; }
    [[nodiscard]] QTableWidget* machines_table() const { return machines_; }
    [[nodiscard]] QTableWidget* runs_table() const { return runs_; }
    [[nodiscard]] TrendChart* trend_chart() const { return trend_; }
    /// The index's note (said once), an import's or a check's outcome.
    [[nodiscard]] QString note() const;
    [[nodiscard]] QString results() const;

Q_SIGNALS:
    /// "Open record" on a run: the record's path.
    void open_record_requested(const QString& path);
    /// A job ended: its result shown, or it was cancelled or failed.
    void job_ended();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    enum class Job { none, reading, import, check };

    bool start(Job kind, const QString& line, BackgroundJob::Work work);
    void show_reading(HistoryReading reading);
    void show_results(const QStringList& lines);
    void show_job();
    void show_runs();
    void open_file(const char* role);
    [[nodiscard]] const IndexedRun* selected_run() const;

    RunHistory& history_;
    std::function<QDate()> today_;
    HistoryReading reading_; ///< what the tables show: the last reading that ended
    std::string machine_;    ///< the shown machine's key
    BackgroundJob* job_;
    Job running_ = Job::none;
    bool read_again_ = false; ///< a reload asked for while a job ran: read once it ends
    StepHook step_hook_;

    QLabel* note_;
    QTableWidget* machines_;
    QTableWidget* runs_;
    TrendChart* trend_;
    QPushButton* open_pdf_;
    QPushButton* open_record_;
    QPlainTextEdit* results_;
    QLabel* progress_;
    QPushButton* cancel_;
    QPushButton* import_;
    QPushButton* check_;
};
