// The alignment adjustment's dialog as part of the window, on the scripted amplifier with ticks run
// by the test: opening it, its keys, its texts and enabled states, the live feed only while it is
// shown, and the run it shares with the verification dialog.
#include "adjustment_dialog.h"
#include "adjustment_picture.h"
#include "event_loop.h"
#include "file_bytes.h"
#include "key_presses.h"
#include "temp_dir.h"
#include "verification_dialog_probe.h"
#include "view_fixture.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <functional>
#include <string>
#include <vector>

namespace {
// Plane A axial 2000 with bending (100, 100): 141.4 toward 45°, 7.07 %; plane B straight.
const std::vector<double> LOADED{2100, 2100, 1900, 1900, 2000, 2000, 2000, 2000};

// The dialog's parts, by the names it gives them.
struct Parts {
    explicit Parts(AdjustmentDialog& d)
        : dialog(d), picture(find<AdjustmentPicture>("picture")), figures(find<QLabel>("figures")),
          basis(find<QLabel>("basis")), advice(find<QLabel>("advice")), message(find<QLabel>("message")),
          unit(find<QLabel>("unit")), adjuster(find<QComboBox>("adjuster")),
          amount(find<QLineEdit>("amount")), toward(find<QLineEdit>("toward")),
          capture_time(find<QDoubleSpinBox>("capture_time")), baseline(find<QPushButton>("baseline")),
          trial(find<QPushButton>("trial")), after_move(find<QPushButton>("after_move")) {}

    template <typename W>
    W* find(const char* name) const {
        // Looks the part up by object name and type. A missing or renamed one fails here by name
        // and leaves null, since ASSERT cannot be used in a function that returns a value.
        W* widget = dialog.findChild<W*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }

    // Must stay the first member: members are initialised in the order they are declared, and
    // find(), which fills the others, goes through dialog.
    AdjustmentDialog& dialog;
    AdjustmentPicture* picture;
    QLabel* figures;
    QLabel* basis;
    QLabel* advice;
    QLabel* message;
    QLabel* unit;
    QComboBox* adjuster;
    QLineEdit* amount;
    QLineEdit* toward;
    QDoubleSpinBox* capture_time;
    QPushButton* baseline;
    QPushButton* trial;
    QPushButton* after_move;
};

// Runs each test from a scratch working directory, since the run's record is written to the
// current one, and offers a way to carry an averaging to its end. The averaging runs on real time,
// so frames have to keep coming while it lasts.
class AdjustmentDialogTest : public ViewTest {
protected:
    void SetUp() override {
        ViewTest::SetUp();
        previous_dir_ = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(QString::fromStdU16String(work_.path().u16string())));
    }
    void TearDown() override { QDir::setCurrent(previous_dir_); }

    // Ticks the window with `frame` on every read until the averaging `button` started has ended.
    static void capture_with_ticks(BendingViewProbe& v, QPushButton* button) {
        Parts(*v.adjustment).capture_time->setValue(0.2);
        button->click();
        // Disabled means that the averaging has begun, and enabled again that it has ended.
        // Without this check a click that was refused would look like a finished capture at once.
        ASSERT_FALSE(button->isEnabled());
        ASSERT_TRUE(run_events_until([&] {
            // Each poll scripts the frame before the tick that reads it, so the run receives one
            // frame per tick, however many ticks fit into the time.
            script().reads.push_back(frame_read(LOADED));
            v.update_view();
            return button->isEnabled();
        }));
    }

private:
    TempDir work_;
    // TearDown goes back to this directory before work_ is destroyed, so the process is no longer
    // inside the scratch directory by then.
    QString previous_dir_;
};

TEST_F(AdjustmentDialogTest, ButtonOrCtrlJOpensOneDialogBesideTheVerificationButton) {
    BendingViewProbe v = make_view();
    v.view.resize(960, 520);
    v.view.show();
    EXPECT_EQ(v.btn_adjustment->text(), QStringLiteral("Adjustment\u2026"));
    auto* controls = v.btn_adjustment->parentWidget()->layout();
    EXPECT_EQ(controls->indexOf(v.btn_adjustment), controls->indexOf(v.btn_verification) + 1);
    // The dialog is created on first opening and kept from then on: closing only hides it, which
    // is why the pointer and the amount typed below survive.
    EXPECT_EQ(v.adjustment, nullptr);

    // A shortcut reaches only the active window, so the key press would be lost without this.
    ASSERT_TRUE(activate_window(&v.view));
    press_key_sequence(&v.view, QKeySequence(Qt::CTRL | Qt::Key_J));
    ASSERT_NE(v.adjustment, nullptr);
    AdjustmentDialog* first = v.adjustment;
    EXPECT_TRUE(first->isVisible());
    EXPECT_FALSE(first->isModal());
    EXPECT_EQ(first->windowTitle(), "Alignment adjustment");
    EXPECT_EQ(first->parentWidget(), &v.view);

    Parts(*first).amount->setText("0.1");
    first->close();
    EXPECT_FALSE(first->isVisible());
    v.btn_adjustment->click();
    EXPECT_EQ(v.adjustment, first);
    EXPECT_EQ(Parts(*first).amount->text(), "0.1");

    // Closing the window must take the modeless dialog with it, or it would stay on the screen
    // alone.
    EXPECT_TRUE(v.view.close());
    EXPECT_FALSE(first->isVisible());
}

TEST_F(AdjustmentDialogTest, TheLiveFiguresFollowTheTicksOnlyWhileTheDialogIsShown) {
    BendingViewProbe v = make_view();
    script().reads.push_back(frame_read(LOADED));
    v.update_view();
    EXPECT_FALSE(v.live_fed()) << "no dialog, no feed";

    v._open_adjustment_dialog();
    Parts p(*v.adjustment);
    EXPECT_TRUE(v.live_fed());
    EXPECT_EQ(p.basis->text(), "Machine bending: the bending shown, the probe's own included (the run has no "
                               "0°/180° separation).");
    script().reads.push_back(frame_read(LOADED));
    v.update_view();
    // Plane A bends by (100, 100) and plane B not at all, so C and S are both (50, 50): length
    // 70.7 at 45°, and 70.7 / 2000 = 3.54 %.
    EXPECT_EQ(p.figures->text(), QStringLiteral("Plane A: 141.4 toward 45° (7.07 %)\n"
                                                "Plane B: 0.0 toward 0° (0.00 %)\n"
                                                "C = (A + B)/2: 70.7 toward 45° (3.54 %)\n"
                                                "S = (A \u2212 B)/2: 70.7 toward 45° (3.54 %)"));
    // About 169.7: the largest bending shown, plane A's 141.421, with a fifth of margin.
    EXPECT_NEAR(p.picture->scale(), 1.2 * 141.421, 0.01);

    // Hidden: the window no longer feeds it, and its figures stand.
    v.adjustment->hide();
    EXPECT_FALSE(v.live_fed());
    const QString shown = p.figures->text();
    // A straight frame: if it still reached the dialog, plane A would drop to 0.0 and the text
    // would change.
    script().reads.push_back(frame_read({2000, 2000, 2000, 2000, 2000, 2000, 2000, 2000}));
    v.update_view();
    EXPECT_EQ(p.figures->text(), shown);
    v._open_adjustment_dialog();
    EXPECT_TRUE(v.live_fed());
}

// The order matters: the trial and the capture after a move are tried first, while there is no
// baseline, because starting one with Alt+B disables all three buttons and their mnemonics with
// them.
TEST_F(AdjustmentDialogTest, MnemonicsReachEachControl) {
    BendingViewProbe v = make_view();
    v._open_adjustment_dialog();
    Parts p(*v.adjustment);
    ASSERT_TRUE(activate_window(v.adjustment));
    const struct {
        Qt::Key key;
        QWidget* focused;
    } fields[] = {
        {Qt::Key_A, p.adjuster}, {Qt::Key_M, p.amount}, {Qt::Key_W, p.toward}, {Qt::Key_I, p.capture_time}};
    for (const auto& f : fields) {
        // Sent to whatever has the focus, which moves with every row, so the mnemonics are tried
        // from different controls.
        press_key_sequence(QApplication::focusWidget(), QKeySequence(Qt::ALT | f.key));
        EXPECT_EQ(QApplication::focusWidget(), f.focused) << QKeySequence(f.key).toString().toStdString();
    }
    // A button's mnemonic clicks it as an animated click, a moment later.
    const auto press_button = [&](Qt::Key key, const std::function<bool()>& done) {
        press_key_sequence(QApplication::focusWidget(), QKeySequence(Qt::ALT | key));
        EXPECT_TRUE(run_events_until(done)) << QKeySequence(key).toString().toStdString();
    };
    // Alt+T and Alt+F before a baseline: refused with the reason, in red.
    const QString no_baseline_trial =
        QStringLiteral("Capture a baseline first: a trial move is measured against it.");
    // Waiting for the text rather than reading it at once covers the delay of the animated click.
    // The two refusals differ in wording, so the second wait cannot be met by the first message.
    press_button(Qt::Key_T, [&] { return p.message->text() == no_baseline_trial; });
    EXPECT_EQ(p.message->styleSheet(), "color: #b00000;");
    const QString no_baseline_move =
        QStringLiteral("Capture a baseline first: a move is measured against it.");
    press_button(Qt::Key_F, [&] { return p.message->text() == no_baseline_move; });
    // Alt+B starts the baseline: every capture and move waits for it.
    press_button(Qt::Key_B,
                 [&] { return p.baseline->text().startsWith(QStringLiteral("Capturing\u2026 ")); });
    for (QPushButton* button : {p.baseline, p.trial, p.after_move})
        EXPECT_FALSE(button->isEnabled()) << button->text().toStdString();
}

TEST_F(AdjustmentDialogTest, BaselineTrialAndCaptureAfterTheMoveWithTheirTexts) {
    Settings settings = test_settings();
    AdjustmentFixture fixture;
    fixture.free_length_mm = 200.0;
    fixture.plane_a_height_mm = 70.0;
    fixture.plane_b_height_mm = 130.0;
    fixture.gauge_radius_mm = 5.0;
    fixture.pivot_height_mm = 40.0;
    settings.ADJUSTMENT = fixture;
    BendingViewProbe v = make_view(settings);
    v._open_adjustment_dialog();
    Parts p(*v.adjustment);
    EXPECT_EQ(p.advice->text(),
              QStringLiteral("Capture a baseline with the probe at 0\u00B0: the advice follows."));
    EXPECT_EQ(p.unit->text(), "mm");
    p.adjuster->setCurrentIndex(1);
    EXPECT_EQ(p.unit->text(), QStringLiteral("\u00B0"));
    // Back to index 0, the concentricity adjuster in mm, which the trial message below names.
    p.adjuster->setCurrentIndex(0);

    capture_with_ticks(v, p.baseline);
    // The number of frames depends on how many ticks fit into the real time, so the text is
    // compared only up to it.
    EXPECT_TRUE(p.message->text().startsWith("Baseline captured from ")) << p.message->text().toStdString();
    EXPECT_EQ(p.baseline->text(), "Capture &baseline");
    const QStringList advice = p.advice->text().split(u'\n');
    ASSERT_EQ(advice.size(), 3);
    EXPECT_TRUE(advice[0].startsWith("Concentricity: move ")) << advice[0].toStdString();
    EXPECT_TRUE(advice[1].startsWith("Expected afterwards: plane A ")) << advice[1].toStdString();
    EXPECT_TRUE(advice[2].startsWith("Advice from the rigid-grip model")) << advice[2].toStdString();

    // The baseline is in place by now; without it the rows would be answered with the demand for a
    // baseline instead. The last row has a valid amount, so that the direction is what gets
    // refused.
    const struct {
        const char* amount;
        const char* toward;
        const char* message;
    } refused[] = {
        {"", "0", "Amount: “” is not a number."},
        {"0", "0", "Amount: a move of zero changes nothing. Give the amount the adjuster was moved."},
        {"0.1", "400", "Toward: the direction 400° is outside 0–360°."},
    };
    for (const auto& r : refused) {
        p.amount->setText(QString::fromUtf8(r.amount));
        p.toward->setText(QString::fromUtf8(r.toward));
        p.trial->click();
        EXPECT_EQ(p.message->text(), QString::fromUtf8(r.message));
    }
    p.amount->setText("0.1");
    p.toward->setText("0");
    p.trial->click();
    EXPECT_EQ(p.message->text(),
              "Trial move of the concentricity adjuster by 0.1 mm toward 0° noted. Capture after it.");
    // The red of the refusals has to go once a move is accepted.
    EXPECT_EQ(p.message->styleSheet(), "");
    capture_with_ticks(v, p.after_move);
    EXPECT_TRUE(p.message->text().startsWith("Captured after the move from "))
        << p.message->text().toStdString();

    // The same run as the verification dialog's: its zero, its record.
    v._open_verification_dialog();
    VerificationDialogProbe d(*v.verification);
    EXPECT_TRUE(d.run.captures().empty()) << "the adjustment's captures are not the verification's";
    const std::string record = file_bytes(d.run.record().path());
    // The commas on both sides match a whole cell, so an event name inside a longer text does not
    // count.
    for (const char* event : {",baseline,", ",trial,", ",after_move,", ",advice,"})
        EXPECT_NE(record.find(event), std::string::npos) << event;
}

} // namespace
