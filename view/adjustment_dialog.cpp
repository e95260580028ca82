/*
 * Lets the operator work an alignment adjustment: widgets start captures and trial moves on the
 * shared run session, and the session's signals bring results back into the labels. The session
 * holds the run's state, so the display is rebuilt from it after each event, and little is kept
 * here: the probe's own bending and which capture was started last. Live values take a separate
 * path, from the window through show_live to the picture and the figures. Other dialogs use the
 * same session, so an averaging started elsewhere also disables the buttons here, while its
 * outcome isn't shown.
 */
#include "adjustment_dialog.h"

#include "adjustment_picture.h"
#include "field_limits.h"
#include "message_box.h"
#include "number_format.h"
#include "path_text.h"
#include "screen_fit.h"

#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace {
QString text_of(const std::string& utf8) {
    return QString::fromStdString(utf8);
}

// The direction is rounded before it is compared with 360, so that a value just short of a full
// circle reads as 0: 359.6 becomes 360 and shows as 0°, 359.4 shows as 359°. The percent is taken
// against the axial strain the caller chooses.
QString vector_text(Planar v, double axial) {
    const VectorFigures f = vector_figures(v, axial);
    const double whole = std::round(f.toward_deg);
    return QStringLiteral("%1 toward %2° (%3 %)")
        .arg(text_of(format_fixed(f.magnitude, 1)), text_of(format_fixed(whole >= 360.0 ? 0.0 : whole, 0)),
             text_of(format_fixed(f.percent, 2)));
}

QString unit_name(AdjusterUnit unit) {
    switch (unit) {
    case AdjusterUnit::millimetre:
        return QStringLiteral("mm");
    case AdjusterUnit::degree:
        return QStringLiteral("°");
    case AdjusterUnit::turn:
        return QStringLiteral("turns");
    }
    // Reached only by a value outside the enumerators. With no default label above, a compiler can
    // warn when a new unit lacks its case.
    return {};
}

// The label has no parent yet; the layout it is added to gives it one. Its text can be selected
// with the mouse, so that advice or a message can be copied.
QLabel* wrapping_label() {
    auto* label = new QLabel;
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}
} // namespace

QString figures_text(const MachineBendingView& b) {
    // C and S are judged against the planes' mean axial strain.
    const double axial = (b.axial_a + b.axial_b) / 2.0;
    // Each plane's own vector is judged against that plane's axial strain, unlike C and S: with
    // 1600 in A and 1620 in B, A is divided by 1600, B by 1620, and C and S by 1610. The four
    // lines must stay in step with the sample text that sizes the label in the constructor.
    return QStringLiteral("Plane A: %1\nPlane B: %2\nC = (A + B)/2: %3\nS = (A \u2212 B)/2: %4")
        .arg(vector_text(b.machine.a, b.axial_a), vector_text(b.machine.b, b.axial_b),
             vector_text(b.sc.c, axial), vector_text(b.sc.s, axial));
}

AdjustmentDialog::AdjustmentDialog(RunSession& session, QWidget* parent)
    : QDialog(parent), session_(session) {
    setWindowTitle(QStringLiteral("Alignment adjustment"));
    setModal(false);

    auto* layout = new QHBoxLayout(this);
    auto* live = new QVBoxLayout;
    picture_ = new AdjustmentPicture;
    picture_->setObjectName("picture");
    figures_ = new QLabel;
    figures_->setObjectName("figures");
    figures_->setStyleSheet("font-family: Consolas, 'Courier New', monospace;");
    // A label of fixed size rewrites its text on every refresh without relayouting the dialog: sized for
    // figures of usual widths (a wider one is clipped at its end, never wraps).
    figures_->ensurePolished(); // the style sheet's font
    // The longest heading with wide figures gives the width, and the three line breaks give the
    // height of four lines that figures_text needs. A fifth line there would need another break
    // here.
    figures_->setText(QStringLiteral("S = (A \u2212 B)/2: 88888.8 toward 888\u00B0 (888.88 %)\n\n\n"));
    figures_->setFixedSize(figures_->sizeHint());
    figures_->setText(QStringLiteral("Plane A:\nPlane B:\nC = (A + B)/2:\nS = (A \u2212 B)/2:"));
    basis_ = wrapping_label();
    basis_->setObjectName("basis");
    live->addWidget(picture_, 1);
    live->addWidget(figures_);
    live->addWidget(basis_);
    layout->addLayout(live, 1);

    auto* controls = new QVBoxLayout;
    baseline_button_ = new QPushButton(QStringLiteral("Capture &baseline"));
    baseline_button_->setObjectName("baseline");
    auto* form = new QFormLayout;
    adjuster_ = new QComboBox;
    adjuster_->setObjectName("adjuster");
    // Each entry carries its enumerator as data, and show_unit and trial_move_done read that back,
    // so entries can be reordered or reworded without touching either.
    adjuster_->addItem(QStringLiteral("Concentricity"), static_cast<int>(Adjuster::concentricity));
    adjuster_->addItem(QStringLiteral("Angularity"), static_cast<int>(Adjuster::angularity));
    amount_ = new QLineEdit;
    amount_->setObjectName("amount");
    unit_ = new QLabel;
    unit_->setObjectName("unit");
    auto* amount_row = new QHBoxLayout;
    amount_row->addWidget(amount_, 1);
    amount_row->addWidget(unit_);
    toward_ = new QLineEdit;
    toward_->setObjectName("toward");
    toward_->setPlaceholderText(QStringLiteral("0 to 360"));
    auto* toward_row = new QHBoxLayout;
    toward_row->addWidget(toward_, 1);
    toward_row->addWidget(new QLabel(QStringLiteral("°")));
    capture_time_ = new QDoubleSpinBox;
    capture_time_->setObjectName("capture_time");
    capture_time_->setDecimals(1);
    capture_time_->setRange(0.2, 60.0);
    capture_time_->setSingleStep(0.5);
    capture_time_->setValue(2.0);
    capture_time_->setSuffix(QStringLiteral(" s"));
    form->addRow(QStringLiteral("&Adjuster"), adjuster_);
    form->addRow(QStringLiteral("A&mount"), amount_row);
    form->addRow(QStringLiteral("To&ward"), toward_row);
    form->addRow(QStringLiteral("Capture t&ime"), capture_time_);
    // The buddies of the rows whose field sits in a row of its own.
    qobject_cast<QLabel*>(form->labelForField(amount_row))->setBuddy(amount_);
    qobject_cast<QLabel*>(form->labelForField(toward_row))->setBuddy(toward_);
    trial_button_ = new QPushButton(QStringLiteral("&Trial move done"));
    trial_button_->setObjectName("trial");
    after_move_button_ = new QPushButton(QStringLiteral("Capture a&fter move"));
    after_move_button_->setObjectName("after_move");
    for (QPushButton* button : {baseline_button_, trial_button_, after_move_button_})
        button->setAutoDefault(false); // Enter in a field must not capture
    controls->addWidget(baseline_button_);
    controls->addLayout(form);
    controls->addWidget(trial_button_);
    controls->addWidget(after_move_button_);
    advice_ = wrapping_label();
    advice_->setObjectName("advice");
    advice_->setMinimumWidth(320);
    message_ = wrapping_label();
    message_->setObjectName("message");
    controls->addWidget(advice_);
    controls->addWidget(message_);
    controls->addStretch(1);
    layout->addLayout(controls, 1);

    connect(baseline_button_, &QPushButton::clicked, this, [this] { start_capture(true); });
    connect(after_move_button_, &QPushButton::clicked, this, [this] { start_capture(false); });
    connect(trial_button_, &QPushButton::clicked, this, &AdjustmentDialog::trial_move_done);
    // Connected only after the entries were added: the first one added changes the current index,
    // and show_unit would then have written to unit_ before it was created.
    connect(adjuster_, &QComboBox::currentIndexChanged, this, &AdjustmentDialog::show_unit);
    connect(&session_, &RunSession::averaging_ended, this, &AdjustmentDialog::averaging_ended);
    connect(&session_, &RunSession::counting_down, this, &AdjustmentDialog::show_state);
    connect(&session_, &RunSession::captures_changed, this, [this] {
        renew_probe_own();
        show_advice(); // the run may have been rebuilt from its record, its adjustment too
        show_state();
    });

    for (QLineEdit* field : {amount_, toward_})
        field->setMaxLength(TEXT_FIELD_MAX_LENGTH);
    // The first fill reads whatever the session already holds, as the run may have captures or a
    // baseline before this dialog exists. It comes before the minimum size is held, so that the
    // size is taken with real texts in the labels.
    renew_probe_own();
    show_unit();
    show_advice();
    show_state();
    hold_whole_minimum(*this);
    resize(opening_size(*this, {720, 440}));
}

// Uses the probe's own bending as last renewed, so a refresh doesn't work it out again from the
// captures. Without a bending the picture is told so, and the figures are not rewritten.
void AdjustmentDialog::show_live(const ChannelMap& zeroed) {
    const std::optional<MachineBendingView> bending =
        session_.adjustment().machine_bending(zeroed, probe_own_.bending);
    picture_->show_bending(bending);
    if (bending) {
        // The figures are rounded for display, so small changes in the values can give the same
        // text; the label is then left alone.
        const QString text = figures_text(*bending);
        if (figures_->text() != text)
            figures_->setText(text);
    }
}

// Qt also sends show and hide events when a window is restored or minimized, so visibility_changed
// can come without a call to show or close.
void AdjustmentDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    hold_whole_minimum(*this); // with the texts it shows now
    keep_inside_screen(*this);
    emit visibility_changed(true);
}

void AdjustmentDialog::hideEvent(QHideEvent* event) {
    QDialog::hideEvent(event);
    emit visibility_changed(false);
}

void AdjustmentDialog::start_capture(bool baseline) {
    // Rounded, not truncated, so that a product a hair below a whole number doesn't lose a
    // millisecond. The spin box's range keeps the result between 200 and 60000.
    const long long duration_ms = std::llround(capture_time_->value() * 1000.0);
    const RunOutcome outcome =
        baseline ? session_.start_baseline(duration_ms) : session_.start_after_move(duration_ms);
    // A refused start leaves the flag as it was, since show_state uses it to choose the button
    // that counts down for an averaging that may still be running.
    if (!outcome.refused)
        baseline_pending_ = baseline;
    show_outcome(outcome);
    show_state();
}

void AdjustmentDialog::trial_move_done() {
    const auto adjuster = static_cast<Adjuster>(adjuster_->currentData().toInt());
    // The amount and direction go on as typed; nothing is checked here, and a refusal comes back
    // as an outcome like any other.
    show_outcome(session_.trial_move_done(adjuster, amount_->text(), toward_->text()));
    show_state();
}

void AdjustmentDialog::averaging_ended(Averaging kind, const RunOutcome& outcome) {
    // Done for every kind of averaging, because a capture taken for another purpose in the same
    // run can change the probe's own bending too. Message and advice change only for an
    // adjustment's averaging, but the buttons must be enabled again after any.
    renew_probe_own();
    if (kind == Averaging::adjustment) {
        show_outcome(outcome);
        show_advice();
    }
    show_state();
}

void AdjustmentDialog::renew_probe_own() {
    // Bending and explanation come from one result and are replaced together, so the text under
    // the figures describes the value show_live uses.
    probe_own_ = session_.adjustment().probe_own();
    basis_->setText(text_of(probe_own_.text));
}

void AdjustmentDialog::show_outcome(const RunOutcome& outcome) {
    // The empty style sheet takes the red of an earlier refusal away again.
    message_->setStyleSheet(outcome.refused ? QStringLiteral("color: #b00000;") : QString());
    message_->setText(text_of(outcome.message));
    // Tested apart from the refusal: an action can succeed while its record isn't written. The
    // path is made absolute against the current directory, so that the operator can find the file
    // even when the run was given a relative one.
    if (outcome.record_failed)
        show_message(this, QMessageBox::Warning, QStringLiteral("Record not written"),
                     QStringLiteral("Could not write the run record:\n%1\n\nThe adjustment goes on; the next "
                                    "event tries again.")
                         .arg(QDir::toNativeSeparators(QDir::current().absoluteFilePath(
                             text_of(path_text(session_.run().record().path()))))));
}

void AdjustmentDialog::show_advice() {
    const AdjustmentAdvice& advice = session_.adjustment().advice();
    if (!session_.adjustment().has_baseline()) {
        advice_->setText(QStringLiteral("Capture a baseline with the probe at 0\u00B0: the advice follows."));
        return;
    }
    // Empty parts are left out, so the advice takes one to three parts without blank lines between
    // them.
    QStringList lines{text_of(advice.text)};
    if (!advice.expected.empty())
        lines << text_of(advice.expected);
    if (!advice.basis_text.empty())
        lines << text_of(advice.basis_text);
    advice_->setText(lines.join(u'\n'));
}

void AdjustmentDialog::show_unit() {
    const auto adjuster = static_cast<Adjuster>(adjuster_->currentData().toInt());
    const AdjusterUnits& units = session_.adjustment().units();
    // Everything but concentricity gets the angularity's unit; a third adjuster would need a case
    // of its own here.
    unit_->setText(
        unit_name(adjuster == Adjuster::concentricity ? units.concentricity.unit : units.angularity.unit));
}

// Works from the session's present state alone, apart from baseline_pending_, so it can be called
// after any event and as often as the countdown ticks. With 1500 ms left the active button shows
// 1.5 s.
void AdjustmentDialog::show_state() {
    const Averaging averaging = session_.run().averaging();
    const bool idle = averaging == Averaging::none;
    const bool ours = averaging == Averaging::adjustment;
    const QString countdown =
        QString::number(static_cast<double>(session_.run().remaining_ms(session_.now())) / 1000.0, 'f', 1);
    // Setting a button's text also sets its Alt shortcut from the ampersand, so the idle text must
    // keep it; the shortcut is gone while the countdown shows. The same holds for the other
    // capture button.
    baseline_button_->setText(ours && baseline_pending_
                                  ? QStringLiteral("Capturing\u2026 %1 s").arg(countdown)
                                  : QStringLiteral("Capture &baseline"));
    after_move_button_->setText(ours && !baseline_pending_
                                    ? QStringLiteral("Capturing\u2026 %1 s").arg(countdown)
                                    : QStringLiteral("Capture a&fter move"));
    for (QPushButton* button : {baseline_button_, trial_button_, after_move_button_})
        button->setEnabled(idle);
}
