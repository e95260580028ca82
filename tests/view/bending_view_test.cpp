#include "console_capture.h"
#include "event_loop.h"
#include "key_presses.h"
#include "view_fixture.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>

namespace {

using ConstructionTest = ViewTest;

TEST_F(ConstructionTest, AutoScaleStartsBothRadiiAtOneAndRunsTheTimer) {
    BendingViewProbe v = make_view(test_settings(), /*keep_timer=*/true);
    EXPECT_EQ(v.view.windowTitle(), QString::fromUtf8("Bending vectors \u2013 planes A & B"));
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

// The radii of both planes, the circles and the plots' ranges: at construction, or after the fields
// are changed and the limits applied again.
constexpr double UNSET = -1.0; // a field left as constructed
const double NAN_RADIUS = std::nan("");

struct RadiusCase {
    const char* name;
    bool auto_scale_setting;
    double r_fixed_setting;
    // Changed after construction, then _update_view_limits (UNSET: nothing changed, no call).
    double set_rA;
    double set_r_fixed; ///< also switches auto scale off
    // Expected; NaN radii stay NaN, and a NaN circle is not drawn.
    double rA, rB;
    double circleA, circleB;    ///< radius of the circle's rectangle
    plot::Range rangeA, rangeB; ///< requested x and y range of each plot
};

void PrintTo(const RadiusCase& c, std::ostream* os) {
    *os << c.name;
}

void expect_same(double actual, double expected, const char* what) {
    if (std::isnan(expected)) {
        EXPECT_TRUE(std::isnan(actual)) << what << " = " << actual;
    } else {
        EXPECT_EQ(actual, expected) << what;
    }
}

void expect_circle(const QGraphicsEllipseItem* circle, double r, const char* what) {
    if (std::isnan(r)) {
        EXPECT_TRUE(circle->boundingRect().isEmpty()) << what << ": not drawn";
    } else {
        EXPECT_EQ(circle->rect(), QRectF(-r, -r, 2 * r, 2 * r)) << what;
    }
}

class RadiusTest : public ViewTest, public testing::WithParamInterface<RadiusCase> {};

TEST_P(RadiusTest, RadiiCirclesAndRanges) {
    const RadiusCase& c = GetParam();
    Settings s = test_settings();
    s.AUTO_SCALE = c.auto_scale_setting;
    s.R_FIXED = c.r_fixed_setting;
    BendingViewProbe v = make_view(s);
    if (c.set_rA != UNSET || c.set_r_fixed != UNSET) {
        if (c.set_rA != UNSET)
            v.rA = c.set_rA;
        if (c.set_r_fixed != UNSET) {
            v.auto_scale = false;
            v.r_fixed = c.set_r_fixed;
        }
        v._update_view_limits();
    }
    expect_same(v.rA, c.rA, "rA");
    expect_same(v.rB, c.rB, "rB");
    expect_circle(v.circleA, c.circleA, "circleA");
    expect_circle(v.circleB, c.circleB, "circleB");
    EXPECT_EQ(v.axA->requested_x_range(), c.rangeA);
    EXPECT_EQ(v.axA->requested_y_range(), c.rangeA);
    EXPECT_EQ(v.axB->requested_x_range(), c.rangeB);
    EXPECT_EQ(v.axB->requested_y_range(), c.rangeB);
}

// One case a row, as written: the formatter would put one field a line.
// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Table, RadiusTest,
    testing::Values(
        RadiusCase{"fixedScaleUsesTheFixedRadiusForBothPlanes", false, 200.0, UNSET, UNSET, 200.0, 200.0, 200.0,
                   200.0, {-210.0, 210.0}, {-210.0, 210.0}},
        RadiusCase{"fixedRadiusZeroIsShownAtTheFloor", false, 0.0, UNSET, UNSET, 1e-6, 1e-6, 1e-6, 1e-6,
                   {-1.05e-6, 1.05e-6}, {-1.05e-6, 1.05e-6}},
        RadiusCase{"autoScaleRadiusBelowTheFloorIsShownAtTheFloorButKept", true, 200.0, 1e-9, UNSET, 1e-9, 1.0,
                   1e-6, 1.0, {-1.05e-6, 1.05e-6}, {-1.05, 1.05}},
        // A non-finite limit leaves the plot at its last finite range.
        RadiusCase{"nanFixedRadiusStaysNaNAndThePlotKeepsItsLastRange", true, 200.0, UNSET, NAN_RADIUS,
                   NAN_RADIUS, NAN_RADIUS, NAN_RADIUS, NAN_RADIUS, {-1.05, 1.05}, {-1.05, 1.05}}),
    [](const testing::TestParamInfo<RadiusCase>& info) { return std::string(info.param.name); });
// clang-format on

TEST_F(ConstructionTest, LayoutAsTheOperatorSeesIt) {
    BendingViewProbe v = make_view();
    v.view.resize(960, 520);
    v.view.show();
    run_pending_events();
    // Left column 220, plots 1000, margins and spacing 8: the minimum wins over 960.
    EXPECT_GE(v.view.width(), 8 + 220 + 8 + 1000 + 8);
    EXPECT_GE(v.glw->width(), 1000);
    EXPECT_EQ(v.glw->count(), 2);
    EXPECT_EQ(v.glw->plot_at(0), v.axA);
    EXPECT_EQ(v.glw->plot_at(1), v.axB);
    EXPECT_EQ(v.axA->title(), "Plane A");
    EXPECT_EQ(v.axB->title(), "Plane B");
    EXPECT_LT(v.axA->mapTo(&v.view, QPoint(0, 0)).x(), v.axB->mapTo(&v.view, QPoint(0, 0)).x());
    EXPECT_TRUE(v.axA->aspect_locked());

    for (QLabel* info : {v.infoA, v.infoB}) {
        // The figures are shown at 10 pt in a fixed-pitch font, so that they line up from line to line.
        EXPECT_EQ(info->font().pointSizeF(), 10.0);
        const QFontInfo shown(info->font());
        // A platform without fonts, or without a fixed-pitch one (the headless one under Wine), draws
        // stand-ins of no particular pitch.
        if (!shown.family().isEmpty() && fixed_pitch_font_here()) {
            const QFontMetricsF metrics(info->font());
            EXPECT_TRUE(shown.fixedPitch()) << shown.family().toStdString();
            EXPECT_EQ(metrics.horizontalAdvance(QStringLiteral("iiii.111")),
                      metrics.horizontalAdvance(QStringLiteral("MMMM-888")))
                << shown.family().toStdString();
        }
        EXPECT_GE(info->width(), 200);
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
    BendingViewProbe v = make_view();
    v.view.resize(960, 520);
    v.view.show();
    script().reads.push_back(frame_read({1, 1, 1, 1, 1, 1, 1, 1}));
    v.update_view();
    run_pending_events();
    const QRect plot_a = v.axA->geometry();
    const QRect info_a = v.infoA->geometry();
    script().reads.push_back(
        frame_read({-1234567, 2345678, -3456789, 4567890, 1.5e7, -2.5e-7, 3.5e7, 4.5e7}));
    v.update_view();
    run_pending_events();
    EXPECT_EQ(v.axA->geometry(), plot_a);
    EXPECT_EQ(v.infoA->geometry(), info_a);
    EXPECT_TRUE(v.infoA->text().contains("bending mom = 1.57134e+06")) << v.infoA->text().toStdString();
    // The widest usual line fits the box: it is neither wrapped (the box would grow) nor cut.
    script().reads.push_back(frame_read({-1234567, -1234567, -1234567, -1234567, 0, 0, 0, 0}));
    v.update_view();
    run_pending_events();
    const QString widest = QStringLiteral("axial strain = -1.23457e+06");
    ASSERT_TRUE(v.infoA->text().contains(widest)) << v.infoA->text().toStdString();
    EXPECT_EQ(v.infoA->geometry(), info_a);
    EXPECT_LE(v.infoA->fontMetrics().horizontalAdvance(widest), v.infoA->contentsRect().width());
}

TEST_F(ConstructionTest, LongClassNameWrapsIntoATallerBoxInsteadOfBeingCut) {
    Settings s = test_settings();
    s.ALIGNMENT_CLASSES_AXIAL_SMALL[0].name =
        "Class 3 according to the laboratory's extended alignment scheme";
    BendingViewProbe v = make_view(s);
    v.view.show();
    const int five_lines = v.infoA->height();
    script().reads.push_back(frame_read({1, 1, 1, 1, 1, 1, 1, 1}));
    v.update_view();
    EXPECT_GT(v.infoA->height(), five_lines);
    EXPECT_EQ(v.infoA->height(), v.infoA->heightForWidth(v.infoA->width()));
}

} // namespace

// Key sequences in test lists as the user types them.
void PrintTo(const QKeySequence& keys, std::ostream* os) {
    *os << keys.toString().toStdString();
}

namespace {

class ClosingTest : public ViewTest, public ::testing::WithParamInterface<QKeySequence> {};

TEST_P(ClosingTest, KeyClosesTheWindowAndReleasesTheAmplifier) {
    BendingViewProbe v = make_view();
    ASSERT_TRUE(activate_window(&v.view));
    ConsoleCapture console;
    press_key_sequence(&v.view, GetParam());
    const std::string out = console.text();
    EXPECT_FALSE(v.view.isVisible());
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
    BendingViewProbe v = make_view();
    v.view.show();
    script().codes["GSV86release"] = -1;
    script().error_text = "port closed";
    ConsoleCapture console;
    EXPECT_TRUE(v.view.close());
    EXPECT_EQ(console.text(),
              "Note: release reported: GSV86release failed (rc=-1): port closed\nCleaned up. Done.\n");
    EXPECT_FALSE(v.view.isVisible());
}

} // namespace
