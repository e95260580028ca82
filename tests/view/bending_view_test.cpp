#include "view_fixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QTimer>

#include <algorithm>

// Qt Gui's entry into its shortcut map for a key press, the one a window-system key event passes
// through before the key reaches the focus widget (QtTest drives widgets through it too).
Q_DECL_IMPORT bool qt_sendShortcutOverrideEvent(QObject* o, ulong timestamp, int k,
                                                Qt::KeyboardModifiers mods, const QString& text, bool autorep,
                                                ushort count);

namespace {

// Runs the event loop until `done` holds or `timeout_ms` has passed; returns `done()`.
template <typename Condition> bool run_events_until(Condition done, int timeout_ms = 5000) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < timeout_ms) {
        QEventLoop loop;
        QTimer::singleShot(10, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return done();
}

// Presses and releases each key of `keys` on `widget` as the window system would deliver it:
// first to the shortcut map, then, when no shortcut took it, to the widget.
void press_key_sequence(QWidget* widget, const QKeySequence& keys) {
    for (int i = 0; i < keys.count(); ++i) {
        const QKeyCombination combination = keys[i];
        const int key = combination.key();
        const Qt::KeyboardModifiers modifiers = combination.keyboardModifiers();
        if (!qt_sendShortcutOverrideEvent(widget, 0, key, modifiers, QString(), false, 1)) {
            QKeyEvent press(QEvent::KeyPress, key, modifiers);
            QApplication::sendEvent(widget, &press);
        }
        QKeyEvent release(QEvent::KeyRelease, key, modifiers);
        QApplication::sendEvent(widget, &release);
    }
}

using ConstructionTest = ViewTest;

TEST_F(ConstructionTest, AutoScaleStartsBothRadiiAtOneAndRunsTheTimer) {
    BendingView& v = make_view(test_settings(), /*keep_timer=*/true);
    EXPECT_EQ(v.windowTitle(), QString::fromUtf8("Bending vectors \u2013 planes A & B"));
    EXPECT_TRUE(v.auto_scale);
    EXPECT_EQ(v.r_fixed, 200.0);
    EXPECT_EQ(v.refresh_ms, 50);
    EXPECT_EQ(v.mult_frames, 5);
    EXPECT_EQ(v._last_vals, (ChannelValues{{1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {7, 0}, {8, 0}}));
    EXPECT_EQ(v._last_vecA, std::make_pair(0.0, 0.0));
    EXPECT_EQ(v._last_vecB, std::make_pair(0.0, 0.0));
    EXPECT_EQ(v.rmin, 1e-6);
    EXPECT_EQ(v.rA, 1.0);
    EXPECT_EQ(v.rB, 1.0);
    EXPECT_EQ(v.circleA->rect(), QRectF(-1, -1, 2, 2));
    EXPECT_EQ(v.axB->requested_y_range(), (plot::Range{-1.05, 1.05}));
    EXPECT_TRUE(v.pointA->points().empty());
    EXPECT_TRUE(v.infoA->text().isEmpty());
    EXPECT_TRUE(v.timer->isActive());
    EXPECT_EQ(v.timer->interval(), 50);
    EXPECT_EQ(script().calls, std::vector<std::string>{}); // nothing read before the first tick
}

TEST_F(ConstructionTest, FixedScaleUsesTheFixedRadiusForBothPlanes) {
    Settings s = test_settings();
    s.AUTO_SCALE = false;
    BendingView& v = make_view(s);
    EXPECT_EQ(v.rA, 200.0);
    EXPECT_EQ(v.rB, 200.0);
    EXPECT_EQ(v.circleB->rect(), QRectF(-200, -200, 400, 400));
    EXPECT_EQ(v.axA->requested_x_range(), (plot::Range{-210.0, 210.0}));
}

TEST_F(ConstructionTest, FixedRadiusZeroIsShownAtTheFloor) {
    Settings s = test_settings();
    s.AUTO_SCALE = false;
    s.R_FIXED = 0.0;
    BendingView& v = make_view(s);
    EXPECT_EQ(v.rA, 1e-6);
    EXPECT_EQ(v.rB, 1e-6);
    EXPECT_EQ(v.circleA->rect(), QRectF(-1e-6, -1e-6, 2e-6, 2e-6));
    EXPECT_EQ(v.axB->requested_y_range(), (plot::Range{-1.05e-6, 1.05e-6}));
}

TEST_F(ConstructionTest, AutoScaleRadiusBelowTheFloorIsShownAtTheFloorButKept) {
    BendingView& v = make_view();
    v.rA = 1e-9;
    v._update_view_limits();
    EXPECT_EQ(v.rA, 1e-9);
    EXPECT_EQ(v.circleA->rect(), QRectF(-1e-6, -1e-6, 2e-6, 2e-6));
    EXPECT_EQ(v.axA->requested_x_range(), (plot::Range{-1.05e-6, 1.05e-6}));
    EXPECT_EQ(v.circleB->rect(), QRectF(-1, -1, 2, 2));
}

TEST_F(ConstructionTest, NaNFixedRadiusStaysNaNAndThePlotKeepsItsLastRange) {
    BendingView& v = make_view();
    v.auto_scale = false;
    v.r_fixed = std::nan("");
    v._update_view_limits();
    EXPECT_TRUE(std::isnan(v.rA));
    EXPECT_TRUE(std::isnan(v.rB));
    EXPECT_EQ(v.axA->requested_y_range(), (plot::Range{-1.05, 1.05}));
    EXPECT_TRUE(v.circleA->boundingRect().isEmpty()); // not drawn
}

TEST_F(ConstructionTest, LayoutAsTheOperatorSeesIt) {
    BendingView& v = make_view();
    v.resize(960, 520);
    v.show();
    QApplication::processEvents();
    // Left column 220, plots 1000, margins and spacing 8: the minimum wins over 960.
    EXPECT_GE(v.width(), 8 + 220 + 8 + 1000 + 8);
    EXPECT_GE(v.glw->width(), 1000);
    EXPECT_EQ(v.glw->count(), 2);
    EXPECT_EQ(v.glw->plot_at(0), v.axA);
    EXPECT_EQ(v.glw->plot_at(1), v.axB);
    EXPECT_EQ(v.axA->title(), "Plane A");
    EXPECT_EQ(v.axB->title(), "Plane B");
    EXPECT_LT(v.axA->mapTo(&v, QPoint(0, 0)).x(), v.axB->mapTo(&v, QPoint(0, 0)).x());
    EXPECT_TRUE(v.axA->aspect_locked());

    for (QLabel* info : {v.infoA, v.infoB}) {
        EXPECT_EQ(info->styleSheet(), "font-family: Consolas, 'Courier New', monospace; font-size: 10pt;");
        EXPECT_GE(info->minimumWidth(), 200);
        EXPECT_TRUE(info->wordWrap());
        EXPECT_EQ(info->alignment(), Qt::AlignLeft | Qt::AlignTop);
    }
    EXPECT_EQ(qobject_cast<QGroupBox*>(v.infoA->parentWidget())->title(), "Plane A");
    EXPECT_EQ(qobject_cast<QGroupBox*>(v.infoB->parentWidget())->title(), "Plane B");
    EXPECT_EQ(v.btn_save->text(), "Save PNG");
    EXPECT_EQ(v.btn_settings->text(), "View settings");
    EXPECT_GE(v.btn_save->height(), 26);
    EXPECT_GE(v.btn_settings->height(), 26);

    // Each plot holds its crosshair, its point and its circle; the point is drawn above the rest.
    for (auto [plot, point, circle] :
         {std::tuple{v.axA, v.pointA, v.circleA}, std::tuple{v.axB, v.pointB, v.circleB}}) {
        const QList<QGraphicsItem*> items = circle->parentItem()->childItems();
        EXPECT_EQ(items.size(), 4);
        EXPECT_EQ(
            std::count_if(items.begin(), items.end(),
                          [](QGraphicsItem* i) { return dynamic_cast<plot::InfiniteLine*>(i) != nullptr; }),
            2);
        EXPECT_TRUE(items.contains(point));
        EXPECT_GT(point->zValue(), circle->zValue());
        EXPECT_EQ(circle->pen().widthF(), 2.0);
        EXPECT_EQ(point->symbol_size(), 9.0);
        EXPECT_EQ(circle->scene(), plot->scene());
    }
}

// The figures' widths change with every reading; neither the columns nor the plots may move with them.
TEST_F(ConstructionTest, PlotsStayPutWhileTheFiguresChangeWidth) {
    BendingView& v = make_view();
    v.resize(960, 520);
    v.show();
    script().reads.push_back(frame_read({1, 1, 1, 1, 1, 1, 1, 1}));
    v.update_view();
    QApplication::processEvents();
    const QRect plot_a = v.axA->geometry();
    const QRect info_a = v.infoA->geometry();
    script().reads.push_back(
        frame_read({-1234567, 2345678, -3456789, 4567890, 1.5e7, -2.5e-7, 3.5e7, 4.5e7}));
    v.update_view();
    QApplication::processEvents();
    EXPECT_EQ(v.axA->geometry(), plot_a);
    EXPECT_EQ(v.infoA->geometry(), info_a);
    EXPECT_TRUE(v.infoA->text().contains("bending mom = 1.57134e+06")) << v.infoA->text().toStdString();
}

TEST_F(ConstructionTest, LongClassNameWrapsIntoATallerBoxInsteadOfBeingCut) {
    Settings s = test_settings();
    s.ALIGNMENT_CLASSES_AXIAL_SMALL[0].name =
        "Class 3 according to the laboratory's extended alignment scheme";
    BendingView& v = make_view(s);
    v.show();
    const int five_lines = v.infoA->height();
    script().reads.push_back(frame_read({1, 1, 1, 1, 1, 1, 1, 1}));
    v.update_view();
    EXPECT_GT(v.infoA->height(), five_lines);
    EXPECT_EQ(v.infoA->height(), v.infoA->heightForWidth(v.infoA->width()));
}

class ClosingTest : public ViewTest, public ::testing::WithParamInterface<QKeySequence> {};

TEST_P(ClosingTest, KeyClosesTheWindowAndReleasesTheAmplifier) {
    BendingView& v = make_view();
    v.show();
    v.activateWindow();
    ASSERT_TRUE(run_events_until(
        [&v] { return v.isActiveWindow() && QGuiApplication::focusWindow() == v.windowHandle(); }));
    testing::internal::CaptureStdout();
    press_key_sequence(&v, GetParam());
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(v.isVisible());
    EXPECT_EQ(script().release_calls, 1);
    EXPECT_EQ(out, "Cleaned up. Done.\n");
}

INSTANTIATE_TEST_SUITE_P(EscAndCtrlQ, ClosingTest,
                         ::testing::Values(QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_Q)),
                         [](const ::testing::TestParamInfo<QKeySequence>& info) {
                             return info.param == QKeySequence(Qt::Key_Escape) ? std::string("Esc")
                                                                               : std::string("CtrlQ");
                         });

TEST_F(ViewTest, FailedReleaseOnCloseIsANoteAndClosingGoesOn) {
    BendingView& v = make_view();
    v.show();
    script().release_result = -1;
    script().error_text = "port closed";
    testing::internal::CaptureStdout();
    EXPECT_TRUE(v.close());
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Note: release reported: GSV86release failed (rc=-1): port closed\nCleaned up. Done.\n");
    EXPECT_FALSE(v.isVisible());
}

} // namespace
