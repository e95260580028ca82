// The window's buttons: PNG snapshot, the view-settings dialog and the verification run.
#include "bending_view.h"

#include "adjustment_dialog.h"
#include "history_dialog.h"
#include "message_box.h"
#include "run_history.h"
#include "run_session.h"
#include "verification_dialog.h"

#include <QCheckBox>
#include <QDateTime>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QPixmap>
#include <QSpinBox>

void BendingView::_save_png() {
    // No directory: the file lands in the working directory; a second save within the second overwrites it.
    const QString filename =
        QStringLiteral("alignment_view_%1.png").arg(QDateTime::currentDateTime().toString("yyyyMMdd_HHmmss"));
    const QPixmap picture = grab();
    if (picture.save(filename))
        show_message(this, QMessageBox::Information, QStringLiteral("Saved"),
                     QStringLiteral("PNG saved:\n%1").arg(filename));
    else
        show_message(this, QMessageBox::Warning, QStringLiteral("Error"),
                     QStringLiteral("Could not save PNG."));
}

void BendingView::_open_view_settings_dialog() {
    QDialog dialog(this);
    dialog.setWindowTitle(QStringLiteral("View settings"));
    auto* form = new QFormLayout(&dialog);

    auto* auto_scale_box = new QCheckBox;
    auto_scale_box->setObjectName("auto_scale");
    auto_scale_box->setChecked(auto_scale);
    form->addRow(QStringLiteral("Auto scale"), auto_scale_box);

    // Set up in this order on purpose: the minimum is rounded to the 3 decimals (so it becomes 0.000)
    // before the value is clamped and rounded against it.
    auto* radius_box = new QDoubleSpinBox;
    radius_box->setObjectName("fixed_radius");
    radius_box->setDecimals(3);
    radius_box->setMinimum(0.0001);
    radius_box->setMaximum(1000000000.0);
    radius_box->setValue(r_fixed);
    form->addRow(QStringLiteral("Fixed radius"), radius_box);

    auto* refresh_box = new QSpinBox;
    refresh_box->setObjectName("refresh_ms");
    refresh_box->setMinimum(10);
    refresh_box->setMaximum(5000);
    refresh_box->setSingleStep(10);
    refresh_box->setValue(refresh_ms);
    form->addRow(QStringLiteral("Refresh [ms]"), refresh_box);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    form->addRow(buttons);

    if (dialog.exec() == QDialog::Accepted)
        apply_view_settings(auto_scale_box->isChecked(), radius_box->value(), refresh_box->value());
}

void BendingView::apply_view_settings(bool auto_scale_on, double fixed_radius, int refresh_period_ms) {
    auto_scale = auto_scale_on;
    r_fixed = fixed_radius;
    refresh_ms = refresh_period_ms;
    // setInterval restarts a running timer with the new period but never starts a stopped one.
    timer->setInterval(refresh_ms);
    _update_view_limits();
}

RunSession& BendingView::_run_session() {
    if (run_session_ == nullptr) {
        run_session_ = new RunSession(settings_, {}, this);
        connect(run_session_, &RunSession::zero_changed, this, &BendingView::_set_zero);
        frame_listener_ = [session = run_session_](const ChannelValues& frame) {
            session->frame_read(frame);
        };
        if (!update_error_.isEmpty())
            run_session_->display_stopped(update_error_);
    }
    return *run_session_;
}

void BendingView::_open_verification_dialog() {
    if (verification == nullptr) {
        verification = new VerificationDialog(_run_session(), this);
        verification->describe_run(run_facts_);
        verification->keep_history(_run_history());
    }
    verification->show();
    verification->raise();
    verification->activateWindow();
}

void BendingView::_open_adjustment_dialog() {
    if (adjustment == nullptr) {
        adjustment = new AdjustmentDialog(_run_session(), this);
        // Fed only while shown: with the dialog hidden the refresh does what it did without one.
        connect(adjustment, &AdjustmentDialog::visibility_changed, this, [this](bool visible) {
            if (visible)
                live_listener_ = [dialog = adjustment](const ChannelValues& zeroed) {
                    dialog->show_live(zeroed);
                };
            else
                live_listener_ = nullptr;
        });
    }
    adjustment->show();
    adjustment->raise();
    adjustment->activateWindow();
}

RunHistory& BendingView::_run_history() {
    if (run_history_ == nullptr)
        run_history_ = new RunHistory(settings_, this);
    return *run_history_;
}

void BendingView::_open_history_dialog() {
    if (history == nullptr) {
        history = new HistoryDialog(_run_history(), this);
        // A record from the history opens as the run it was, read only, in the verification dialog.
        connect(history, &HistoryDialog::open_record_requested, this, [this](const QString& path) {
            _open_verification_dialog();
            verification->open_record_read_only(path);
        });
    }
    history->show();
    history->raise();
    history->activateWindow();
}

void BendingView::_set_zero(const ChannelValues& zero) {
    zero_ = zero;
    const bool zeroed = !zero_.empty();
    groupA->setTitle(zeroed ? QStringLiteral("Plane A (zeroed)") : QStringLiteral("Plane A"));
    groupB->setTitle(zeroed ? QStringLiteral("Plane B (zeroed)") : QStringLiteral("Plane B"));
}

void BendingView::describe_run(const RunFacts& facts) {
    run_facts_ = facts;
    if (verification != nullptr)
        verification->describe_run(facts);
}
