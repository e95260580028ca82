#pragma once
// The verification run's dialog: zero at no load, captured readings at loads and probe orientations,
// and the run's record. A view of the run the window's dialogs share (run_session.h): it forwards the
// operator's input to it and shows what it holds; its capture table is a view of the run's captures
// (capture_table_model.h).

#include "channel_stats.h"
#include "run_report.h"
#include "run_session.h"

#include <QDialog>
#include <QString>

#include <filesystem>
#include <optional>
#include <string>

class QComboBox;
class QCompleter;
class RunHistory;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;
class CaptureTableModel;
class QTableView;
class QTableWidget;

/// Non-modal, owned by the main window; closing it only hides it, so the run goes on. GUI thread.
class VerificationDialog : public QDialog {
    Q_OBJECT
    // Tests reach the controls and the run through this one class (tests/support/qt/).
    friend class VerificationDialogProbe;

public:
    /// `session`: the run, which outlives the dialog.
    VerificationDialog(RunSession& session, QWidget* parent);

    /// What the report states about the program and the amplifier.
    void describe_run(const RunFacts& facts) { facts_ = facts; }
    /// Rebuilds the run read only from a record kept in the history (History, Open record): shown as
    /// Open run file shows it, its file never written. Refused, with the reason in red, once the run
    /// has captures of its own.
    void open_record_read_only(const QString& path);
    /// The alignment history each saved report goes into as well; its machines are offered in the
    /// Machine field, so that a machine keeps one name.
    void keep_history(RunHistory& history);

protected:
    /// Keeps its minimum size that of its controls whole, and all of it on its screen.
    void showEvent(QShowEvent* event) override;

private:
    using Averaging = VerificationRun::Averaging;

    void start_averaging(Averaging kind);
    void averaging_ended(Averaging kind, const RunOutcome& outcome);
    void clear_zero();
    void delete_capture();
    void save_report();
    /// Rebuilds the run from a record the operator picks (Open run file).
    void open_run();
    /// Rebuilds the run from the record at `path`; with `read_only_reason`, read only for that reason.
    void open_record(const std::filesystem::path& path, const std::optional<std::string>& read_only_reason);
    /// The combo boxes' choice made the run's.
    void choose_plan();
    void choose_criterion();
    /// The run's plan and criterion in the combo boxes.
    void show_choices();
    /// Shows what came of an action: its message, the zero to the window, a warning for the record.
    void show_outcome(const RunOutcome& outcome);
    /// The warning that the run's record could not be written, when it couldn't.
    void warn_if_unrecorded(const RunOutcome& outcome);
    void refuse(const QString& message);
    void tell(const QString& message);
    /// The plan's matrix, as the captures now stand.
    void show_plan();
    void show_state();

    RunSession& session_;
    RunFacts facts_;
    RunHistory* history_ = nullptr;
    QCompleter* machines_ = nullptr; ///< the history's machines, on the Machine field

    QLineEdit* machine_;
    QLineEdit* specimen_;
    QLineEdit* operator_;
    QLineEdit* probe_serial_;
    QLineEdit* calibration_due_;
    QComboBox* plan_;
    QComboBox* criterion_;
    QComboBox* probe_end_;
    QComboBox* zero_mode_;
    QLineEdit* load_;
    QComboBox* orientation_;
    QDoubleSpinBox* capture_time_; ///< seconds
    QPushButton* zero_button_;
    QPushButton* clear_zero_button_;
    QPushButton* capture_button_;
    QPushButton* delete_button_;
    QPushButton* report_button_;
    QPushButton* open_button_;    ///< offered while the run has no captures
    QLabel* status_;              ///< whether a zero is in force, since when, from how many frames
    QLabel* message_;             ///< the outcome of the last action, or why it was refused
    QLabel* plan_status_;         ///< whether the plan is complete, and what it still needs
    QTableWidget* plan_table_;    ///< loads by positions: captured, missing
    CaptureTableModel* captures_; ///< the run's captures, as table_ shows them
    QTableView* table_;
};
