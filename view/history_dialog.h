#pragma once
// The alignment history's dialog: the machines with their last verification, verdict and when each is
// due (red overdue, amber due soon, always with the reason in words), the selected machine's runs with
// their PDF and record, its trend, importing a folder of older files, and checking every kept file.
// A view of HistoryOverview (history/history_overview.h); non-modal, owned by the main window.

#include "history_overview.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <memory>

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

    /// Reads the folder anew (through the index) and shows it.
    void reload();
    /// Shows the runs and trend of the machine in row `row` of the machines' table.
    void select_machine(int row);
    /// Imports the records and reports of `folder`, then shows what became of each file.
    void import_folder(const QString& folder);
    /// Recomputes every kept file's SHA-256 and shows what changed, is missing or is unlisted.
    void check_files();

    [[nodiscard]] const HistoryOverview& overview() const { return *overview_; }
    [[nodiscard]] QTableWidget* machines_table() const { return machines_; }
    [[nodiscard]] QTableWidget* runs_table() const { return runs_; }
    [[nodiscard]] TrendChart* trend_chart() const { return trend_; }
    /// The index's note (said once), an import's or a check's outcome.
    [[nodiscard]] QString note() const;
    [[nodiscard]] QString results() const;

Q_SIGNALS:
    /// "Open record" on a run: the record's path.
    void open_record_requested(const QString& path);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void show_runs();
    void open_file(const char* role);
    [[nodiscard]] const IndexedRun* selected_run() const;

    RunHistory& history_;
    std::function<QDate()> today_;
    std::unique_ptr<HistoryOverview> overview_;
    std::string machine_; ///< the shown machine's key

    QLabel* note_;
    QTableWidget* machines_;
    QTableWidget* runs_;
    TrendChart* trend_;
    QPushButton* open_pdf_;
    QPushButton* open_record_;
    QPlainTextEdit* results_;
};
