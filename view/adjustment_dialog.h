#pragma once
// The alignment adjustment's dialog: the machine's bending live, plane A and B and their C and S
// components, the baseline and trial moves, the captures after moves and the advice. A view of the
// adjustment on the run the window's dialogs share (run_session.h): same zero, same record file.

#include "adjustment_run.h"
#include "run_session.h"

#include <QDialog>
#include <QString>

class AdjustmentPicture;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;

/// Non-modal, owned by the main window; closing it only hides it. GUI thread.
class AdjustmentDialog : public QDialog {
    Q_OBJECT

public:
    /// `session`: the run, which outlives the dialog.
    AdjustmentDialog(RunSession& session, QWidget* parent);

    /// The display's latest zeroed values; the window hands them on every refresh while the dialog is
    /// shown, and never while it is hidden.
    void show_live(const ChannelMap& zeroed);

Q_SIGNALS:
    /// Shown or hidden: whoever feeds show_live starts or stops.
    void visibility_changed(bool visible);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    using Averaging = VerificationRun::Averaging;

    void start_capture(bool baseline);
    void trial_move_done();
    void averaging_ended(Averaging kind, const RunOutcome& outcome);
    void show_outcome(const RunOutcome& outcome);
    void show_state();
    void show_advice();
    void show_unit();
    /// The probe's own bending from the run's captures, kept until they change.
    void renew_probe_own();

    RunSession& session_;
    ProbeOwnBending probe_own_;
    bool baseline_pending_ = false; ///< the averaging under way is the baseline (for the countdown)

    AdjustmentPicture* picture_;
    QLabel* figures_; ///< plane A, plane B, C and S: magnitude, direction, percent of axial
    QLabel* basis_;   ///< how the machine's bending is told from the probe's own
    QPushButton* baseline_button_;
    QComboBox* adjuster_;
    QLineEdit* amount_;
    QLabel* unit_;
    QLineEdit* toward_;
    QPushButton* trial_button_;
    QPushButton* after_move_button_;
    QDoubleSpinBox* capture_time_; ///< seconds
    QLabel* advice_;               ///< the advice in words, the bending expected afterwards and its basis
    QLabel* message_;              ///< the outcome of the last action, or why it was refused
};

/// The figures' lines: "Plane A: 56.2 toward 150° (3.51 %)", plane B, "C = (A + B)/2: …", "S = (A − B)/2: …".
[[nodiscard]] QString figures_text(const MachineBendingView& bending);
