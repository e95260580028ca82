/*
 * Drives the window's refresh tick with scripted amplifier reads and checks what it leaves behind:
 * texts, point, colours, circle radius and the stored bending vector. Most tests call the tick
 * directly; the library failure test lets the refresh timer call it. The failure tests answer the
 * modal error box from a callback, which also records whether the timer was still running at that
 * moment.
 */
#include "event_loop.h"
#include "modal_boxes.h"
#include "section_results.h"
#include "view_fixture.h"

#include <QApplication>
#include <QMessageBox>

#include <cmath>
#include <functional>

namespace {

using UpdateTest = ViewTest;

// Answers a box with OK, noting whether the refresh timer ran while it was open.
std::function<void(QWidget*)> answer_ok_noting_the_timer(BendingViewProbe& v, bool& timer_active_inside) {
    // The view and the flag are captured by reference, so both must outlive the ModalBoxes object
    // that holds this callback.
    return [&v, &timer_active_inside](QWidget* modal) {
        // Read before the button is pressed, since the press closes the box and the state while it
        // was open would be lost.
        timer_active_inside = v.timer->isActive();
        press_button(modal, "OK");
    };
}

// Gauges 2100/2100/1900/1900 give axial 2000, bending (100, 100), magnitude 141.421 at 45°, 7.07 %:
// judged on the percent, which falls in "Class 10" (limit 10 %).
TEST_F(UpdateTest, TickDrawsPointColourAndFiveLineText) {
    BendingViewProbe v = make_view();
    script().reads.push_back(frame_read({2100, 2100, 1900, 1900, 0, 0, 0, 0}));
    v.update_view();
    EXPECT_EQ(v.infoA->text(),
              QString::fromUtf8("class = Class 10\naxial strain = 2000\nbending mom = 141.421\n"
                                "phi = 45.0\u00B0\n%bending = 7.07%"));
    // Plane B has zero axial strain and zero bending; its percentage must come out as 0.00, not as
    // the NaN of 0 / 0.
    EXPECT_EQ(v.infoB->text(), QString::fromUtf8("class = Class 3\naxial strain = 0\nbending mom = 0\n"
                                                 "phi = 0.0\u00B0\n%bending = 0.00%"));
    EXPECT_EQ(v.pointA->points(), std::vector<QPointF>{QPointF(100, 100)});
    EXPECT_EQ(v.pointA->brush().color(), QColor(255, 180, 0));
    EXPECT_EQ(v.pointA->pen().color(), QColor(255, 180, 0));
    EXPECT_EQ(v.pointA->pen().widthF(), 1.0);
    EXPECT_EQ(v.pointB->brush().color(), QColor(0, 160, 0));
    EXPECT_EQ(v._last_vecA, std::make_pair(100.0, 100.0));
}

TEST_F(UpdateTest, AutoScaleFollowsASteadyMagnitudeThenDecaysToTheFloor) {
    BendingViewProbe v = make_view();
    script().reads.push_back(frame_read({10, 0, -10, 0, 0, 0, 0, 0})); // plane A: magnitude 10
    v.update_view();
    // The radius jumps at once to 1.2 times the magnitude, 1.2 * 10 = 12; only the way down is
    // gradual.
    EXPECT_DOUBLE_EQ(v.rA, 12.0);
    EXPECT_DOUBLE_EQ(v.rB, 0.95); // plane B has no bending: decays from 1.0
    v.update_view();              // no new frame: the same values again
    // The repeated values ask for 12 again, so a steady magnitude must not let the radius decay.
    EXPECT_DOUBLE_EQ(v.rA, 12.0);
    EXPECT_EQ(v.circleA->rect(), QRectF(-12, -12, 24, 24));
    // The axis range leaves a margin of 5 % around the circle: 1.05 * 12 = 12.6.
    EXPECT_DOUBLE_EQ(v.axA->requested_y_range().hi, 12.6);

    script().reads.push_back(frame_read({0, 0, 0, 0, 0, 0, 0, 0}));
    v.update_view();
    EXPECT_DOUBLE_EQ(v.rA, 12.0 * 0.95);
    v.update_view();
    EXPECT_DOUBLE_EQ(v.rA, 12.0 * 0.95 * 0.95);
    // From 12, a decay of 5 % per tick needs about 318 ticks to reach 1e-6, so 400 more are enough
    // for both planes to rest on the floor, which is then compared exactly.
    for (int tick = 0; tick < 400; ++tick)
        v.update_view();
    EXPECT_EQ(v.rA, 1e-6);
    EXPECT_EQ(v.rB, 1e-6);
    EXPECT_EQ(v.circleA->rect(), QRectF(-1e-6, -1e-6, 2e-6, 2e-6));
}

TEST_F(UpdateTest, NaNBendingKeepsThePointButShowsAndJudgesTheNewValues) {
    BendingViewProbe v = make_view();
    // Each component is half the difference of opposite gauges: (10 - -10) / 2 = 10 and (6 - 0) /
    // 2 = 3.
    script().reads.push_back(frame_read({10, 6, -10, 0, 0, 0, 0, 0})); // plane A: (10, 3)
    v.update_view();
    // One NaN gauge is enough to turn the axial strain, magnitude, angle and percentage into NaN,
    // although the other pair of gauges still gives 10.
    script().reads.push_back(frame_read({10, std::nan(""), -10, 0, 0, 0, 0, 0}));
    const double radius_before = v.rA;
    v.update_view();
    EXPECT_EQ(v.pointA->points(), std::vector<QPointF>{QPointF(10, 3)});
    EXPECT_EQ(v._last_vecA, std::make_pair(10.0, 3.0));
    EXPECT_EQ(v.infoA->text(),
              QString::fromUtf8("class = out of class\naxial strain = nan\nbending mom = nan\n"
                                "phi = nan\u00B0\n%bending = nan%"));
    EXPECT_EQ(v.pointA->brush().color(), QColor(220, 0, 0));
    EXPECT_DOUBLE_EQ(v.rA, 0.95 * radius_before); // a NaN target only lets the radius decay
}

TEST_F(UpdateTest, MissingSectionOrGaugeStopsTheDisplayWithOneBoxNamingTheKey) {
    Settings no_b = test_settings();
    no_b.SECTION_MAP.erase("B");
    Settings no_e270 = test_settings();
    no_e270.SECTION_MAP["A"].erase("e270");
    // The first case lacks a whole plane, the second a single gauge of plane A; the box must name
    // the key that is absent in each.
    for (const auto& [settings, key] : {std::pair{no_b, "'B'"}, std::pair{no_e270, "'e270'"}}) {
        reset_script();
        BendingViewProbe v = make_view(settings, /*keep_timer=*/true);
        // Starts as true, so the later check for false also fails if the callback never ran.
        bool timer_active_inside = true;
        // Must exist before the tick, which opens the box and doesn't return until it is answered.
        ModalBoxes boxes(answer_ok_noting_the_timer(v, timer_active_inside));
        v.update_view();
        ASSERT_EQ(boxes.seen.size(), 1U);
        const BoxSeen& seen = boxes.seen[0];
        EXPECT_EQ(seen.parent, &v.view);
        EXPECT_EQ(seen.title, "Error in update");
        EXPECT_TRUE(seen.text.contains(key)) << seen.text.toStdString();
        EXPECT_EQ(seen.icon, QMessageBox::Critical);
        EXPECT_EQ(seen.buttons, 1);
        EXPECT_FALSE(timer_active_inside);
        EXPECT_FALSE(v.timer->isActive());
        EXPECT_TRUE(v.infoA->text().isEmpty()); // the remaining steps were skipped
        // The section computation itself throws; it is the tick that turns the exception into a
        // box.
        EXPECT_THROW((void)v._compute_sections(v._last_vals), SectionMapError);
    }
}

TEST_F(UpdateTest, LibraryFailureShowsOneBoxAndNoFurtherTickRuns) {
    Settings fast = test_settings();
    // At 5 ms the 300 ms wait below has room for dozens of ticks, so a single box and a single
    // read show that the first failure stopped the timer.
    fast.REFRESH_MS = 5;
    BendingViewProbe v = make_view(fast, /*keep_timer=*/true);
    // The negative first value makes the read fail, and the error text set next is what the box
    // must quote.
    script().reads.push_back({-3, 0, {}});
    script().error_text = "<b>COM3</b> gone";
    bool timer_active_inside = true;
    ModalBoxes boxes(answer_ok_noting_the_timer(v, timer_active_inside));
    run_events_for(300);
    ASSERT_EQ(boxes.seen.size(), 1U);
    const BoxSeen& seen = boxes.seen[0];
    EXPECT_EQ(seen.parent, &v.view);
    EXPECT_FALSE(timer_active_inside);
    // Markup in a library's text is shown as written, never interpreted.
    EXPECT_EQ(seen.text, "GSV86readMultiple error: <b>COM3</b> gone");
    EXPECT_EQ(seen.text_format, Qt::PlainText);
    EXPECT_EQ(std::count(script().calls.begin(), script().calls.end(), "GSV86readMultiple"), 1);
    EXPECT_FALSE(v.timer->isActive());

    v.apply_view_settings(true, 1.0, 20); // a new refresh period doesn't restart a stopped display
    // Three of the new 20 ms periods, long enough for a restarted timer to show up as a second
    // read.
    run_events_for(60);
    EXPECT_FALSE(v.timer->isActive());
    EXPECT_EQ(std::count(script().calls.begin(), script().calls.end(), "GSV86readMultiple"), 1);
}

} // namespace
