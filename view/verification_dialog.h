#pragma once
// The verification run's dialog: zero at no load, captured readings at loads and probe orientations,
// and the run's record. A view of the run (verification/verification_run.h): it forwards the operator's
// input and the frames to it, and shows what it holds.

#include "channel_stats.h"
#include "run_report.h"
#include "settings.h"
#include "verification_run.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QString>

#include <filesystem>

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTimer;

/// Non-modal, owned by the main window; closing it only hides it, so the run goes on. GUI thread.
/// The window hands it every frame it reads (frame_read) and tells it when the display stops; it
/// tells the window the zero to subtract (zero_changed).
class VerificationDialog : public QDialog {
    Q_OBJECT
    // Tests reach the controls and the run through this one class (tests/support/qt/).
    friend class VerificationDialogProbe;

public:
    /// `record_directory`: where the run's record goes; empty for the working directory.
    VerificationDialog(const Settings& settings, QWidget* parent,
                       std::filesystem::path record_directory = {});

    /// What the report states about the program and the amplifier.
    void describe_run(const RunFacts& facts) { facts_ = facts; }

    /// One complete frame as the amplifier delivered it, oldest first.
    void frame_read(const ChannelMap& raw);
    /// The display stopped for good (an error in its refresh); averaging can't go on.
    void display_stopped(const QString& reason);

Q_SIGNALS:
    /// The zero now in force, channel to offset; empty when cleared.
    void zero_changed(const ChannelMap& zero);

private:
    using Averaging = VerificationRun::Averaging;

    void start_averaging(Averaging kind);
    void count_down();
    void clear_zero();
    void delete_capture();
    void save_report();
    /// Shows what came of an action: its message, the zero to the window, a warning for the record.
    void show_outcome(const RunOutcome& outcome);
    void refuse(const QString& message);
    void tell(const QString& message);
    void add_row(const Capture& capture);
    void show_state();
    [[nodiscard]] RunClock now() const;

    RunFacts facts_;
    std::filesystem::path directory_; ///< of the record and the report; empty: the working directory
    VerificationRun run_;

    QLineEdit* machine_;
    QLineEdit* specimen_;
    QLineEdit* operator_;
    QLineEdit* load_;
    QComboBox* orientation_;
    QDoubleSpinBox* capture_time_; ///< seconds
    QPushButton* zero_button_;
    QPushButton* clear_zero_button_;
    QPushButton* capture_button_;
    QPushButton* delete_button_;
    QPushButton* report_button_;
    QLabel* status_;  ///< whether a zero is in force, since when, from how many frames
    QLabel* message_; ///< the outcome of the last action, or why it was refused
    QTableWidget* table_;
    QTimer* countdown_;

    QElapsedTimer clock_; ///< the run's steady clock, started with the dialog
};
