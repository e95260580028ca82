/*
 * Works the window's Save PNG button and its view settings dialog as a user would, and checks what
 * the box or dialog showed and what the window holds afterwards. Two helpers carry this: each
 * installs a handler for modal windows, triggers the control, and returns what the handler read
 * before it pressed a button. The handler must exist before the trigger, since the box is answered
 * while the triggering call is still running. Every test runs in a temporary working directory,
 * because pictures are saved relative to it.
 */
#include "modal_boxes.h"
#include "view_fixture.h"

#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QDoubleSpinBox>
#include <QImage>
#include <QMessageBox>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTemporaryDir>

namespace {

// Runs the test in a working directory of its own and restores the old one afterwards.
class ControlsTest : public ViewTest {
protected:
    void SetUp() override {
        ViewTest::SetUp();
        previous_dir = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(work.path()));
    }
    // Runs before the members are destroyed, so the process has left the temporary directory by
    // the time QTemporaryDir deletes it.
    void TearDown() override { QDir::setCurrent(previous_dir); }

    QString previous_dir;
    QTemporaryDir work;
};

// The box that Save PNG opens, and whether the refresh timer kept running behind it.
struct SaveBox {
    BoxSeen box;
    bool timer_running = false;
};

SaveBox save_and_read_box(BendingViewProbe& v) {
    SaveBox seen;
    ModalBoxes boxes([&](QWidget* modal) {
        // Read while the box is open; after the click has returned, the timer's state would say
        // nothing about the time behind the box.
        seen.timer_running = v.timer->isActive();
        press_button(modal, "OK");
    });
    v.btn_save->click();
    EXPECT_EQ(boxes.seen.size(), 1U);
    // EXPECT only records a failure, and ASSERT can't be used in a function that returns a value,
    // so an empty list has to be caught here before its first element is read.
    if (boxes.seen.empty())
        return seen;
    seen.box = boxes.seen[0];
    EXPECT_EQ(seen.box.buttons, 1);
    EXPECT_EQ(seen.box.parent, &v.view);
    // A file name is shown as written, never taken for markup.
    EXPECT_EQ(seen.box.text_format, Qt::PlainText);
    return seen;
}

TEST_F(ControlsTest, SavePngWritesTheWholeWindowIntoTheWorkingDirectory) {
    BendingViewProbe v = make_view(test_settings(), /*keep_timer=*/true);
    v.view.resize(960, 520);
    v.view.show();
    const SaveBox saved_box = save_and_read_box(v);
    const BoxSeen& seen = saved_box.box;
    EXPECT_EQ(seen.title, "Saved");
    EXPECT_EQ(seen.icon, QMessageBox::Information);
    EXPECT_TRUE(saved_box.timer_running);
    const QRegularExpression expected(R"(^PNG saved:\n(alignment_view_\d{8}_\d{6}\.png)$)");
    const auto match = expected.match(seen.text);
    ASSERT_TRUE(match.hasMatch()) << seen.text.toStdString();
    const QImage saved(QDir(work.path()).filePath(match.captured(1)));
    // The picture is in device pixels: a window of 1000 by 520 at ratio 1.5 gives 1500 by 780.
    EXPECT_EQ(saved.size(), v.view.size() * v.view.devicePixelRatio());
}

TEST_F(ControlsTest, SavePngIntoADirectoryThatCannotTakeFilesWarns) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows can't remove a working directory, the way used here to refuse every file";
#endif
    // Removed after entering it: no file can be created there, not even by root.
    const QString doomed = QDir(work.path()).filePath("gone");
    ASSERT_TRUE(QDir().mkdir(doomed));
    ASSERT_TRUE(QDir::setCurrent(doomed));
    ASSERT_TRUE(QDir().rmdir(doomed));
    BendingViewProbe v = make_view();
    const SaveBox saved_box = save_and_read_box(v);
    const BoxSeen& seen = saved_box.box;
    EXPECT_EQ(seen.title, "Error");
    EXPECT_EQ(seen.text, "Could not save PNG.");
    EXPECT_EQ(seen.icon, QMessageBox::Warning);
    // Nor may a file have landed in the parent directory instead.
    EXPECT_TRUE(QDir(work.path()).entryList(QDir::Files).isEmpty());
}

// What the dialog showed when it opened; `edit` may change it before `button` is pressed.
struct DialogSeen {
    QString title;
    bool auto_scale = false;
    // Starts at -1, which no test expects, so a dialog that was never read can't pass for one that
    // showed 0.
    double radius = -1, radius_min = -1, radius_max = -1;
    int refresh = -1;
};

DialogSeen run_dialog(BendingViewProbe& v, const QString& button,
                      const std::function<void(QCheckBox*, QDoubleSpinBox*, QSpinBox*)>& edit = {}) {
    DialogSeen seen;
    ModalBoxes boxes([&](QWidget* modal) {
        auto* dialog = qobject_cast<QDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        // Each search takes the first child of its class, which is clear only while the dialog has
        // one of each. QDoubleSpinBox does not derive from QSpinBox, so the two searches don't
        // mix.
        auto* check = dialog->findChild<QCheckBox*>();
        auto* radius = dialog->findChild<QDoubleSpinBox*>();
        auto* refresh = dialog->findChild<QSpinBox*>();
        ASSERT_TRUE(check && radius && refresh);
        // Taken before the edit, so the result is the state at opening even when the test changes
        // the fields.
        seen = {dialog->windowTitle(), check->isChecked(), radius->value(),
                radius->minimum(),     radius->maximum(),  refresh->value()};
        if (edit)
            edit(check, radius, refresh);
        press_button(dialog, button);
    });
    v._open_view_settings_dialog();
    EXPECT_EQ(boxes.seen.size(), 1U);
    return seen;
}

TEST_F(ControlsTest, DialogOpensWithTheCurrentSettings) {
    BendingViewProbe v = make_view();
    const DialogSeen seen = run_dialog(v, "Cancel");
    EXPECT_EQ(seen.title, "View settings");
    EXPECT_TRUE(seen.auto_scale);
    EXPECT_EQ(seen.radius, 200.0);
    EXPECT_EQ(seen.radius_min, 0.0); // 0.0001 rounded to 3 decimals
    EXPECT_EQ(seen.radius_max, 1e9);
    EXPECT_EQ(seen.refresh, 50);
}

// OK on an untouched dialog passes the values through the spin boxes' rounding and clamping.
TEST_F(ControlsTest, OkAppliesTheSpinBoxesRoundingAndClamping) {
    // Three decimals turn 0.00025 into 0 and 12.3456 into 12.346. The limits turn 5e9 into 1e9 and
    // -3 into 0, and refresh times of 3 and 9000 into 10 and 5000.
    const struct {
        double r_fixed;
        int refresh_ms;
        double applied_radius;
        int applied_refresh;
    } cases[] = {
        {0.00025, 50, 0.0, 50}, {12.3456, 50, 12.346, 50}, {5e9, 3, 1e9, 10}, {-3.0, 9000, 0.0, 5000}};
    for (const auto& c : cases) {
        reset_script();
        Settings s = test_settings();
        // With a fixed scale the applied radius reaches both planes, so rA and the circle can be
        // checked against it.
        s.AUTO_SCALE = false;
        s.R_FIXED = c.r_fixed;
        s.REFRESH_MS = c.refresh_ms;
        BendingViewProbe v = make_view(s, /*keep_timer=*/true);
        (void)run_dialog(v, "OK");
        EXPECT_EQ(v.r_fixed, c.applied_radius) << c.r_fixed;
        EXPECT_EQ(v.refresh_ms, c.applied_refresh);
        EXPECT_EQ(v.timer->interval(), c.applied_refresh);
        EXPECT_TRUE(v.timer->isActive());
        const double shown = c.applied_radius > 0 ? c.applied_radius : 1e-6; // zero is shown at the floor
        EXPECT_EQ(v.rA, shown);
        EXPECT_EQ(v.circleB->rect(), QRectF(-shown, -shown, 2 * shown, 2 * shown));
    }
}

TEST_F(ControlsTest, CancelChangesNothing) {
    BendingViewProbe v = make_view();
    // Neither the starting radius 1, the fixed 200 nor the 3 typed below, so a radius set anew
    // would show.
    v.rA = 7.0;
    (void)run_dialog(v, "Cancel", [](QCheckBox* check, QDoubleSpinBox* radius, QSpinBox* refresh) {
        check->setChecked(false);
        radius->setValue(3.0);
        refresh->setValue(500);
    });
    EXPECT_TRUE(v.auto_scale);
    EXPECT_EQ(v.r_fixed, 200.0);
    EXPECT_EQ(v.refresh_ms, 50);
    EXPECT_EQ(v.rA, 7.0);
}

TEST_F(ControlsTest, AutoScaleOffFixesBothPlanesAndOnAdaptsFromThere) {
    BendingViewProbe v = make_view();
    // Two different radii, so that 50 in both afterwards shows that each was replaced.
    v.rA = 12.0;
    v.rB = 3.0;
    (void)run_dialog(v, "OK", [](QCheckBox* check, QDoubleSpinBox* radius, QSpinBox*) {
        check->setChecked(false);
        radius->setValue(50.0);
    });
    EXPECT_FALSE(v.auto_scale);
    EXPECT_EQ(v.rA, 50.0);
    EXPECT_EQ(v.rB, 50.0);
    EXPECT_EQ(v.circleA->rect(), QRectF(-50, -50, 100, 100));

    v.apply_view_settings(true, 50.0, 50);
    // Switching auto scale on keeps the radius at 50 until a frame is read.
    EXPECT_EQ(v.rA, 50.0);
    script().reads.push_back(frame_read({10, 0, -10, 0, 0, 0, 0, 0})); // plane A: magnitude 10
    v.update_view();
    // Both planes fall to 95 % of 50 in one update, although plane B reads a magnitude of 0.
    EXPECT_DOUBLE_EQ(v.rA, 47.5); // decays from 50 toward the target 12
    EXPECT_DOUBLE_EQ(v.rB, 47.5);
}

} // namespace
