// Where the report's figures put their points, bars, limit line and circle, from machine-bending rows
// made up here, in a frame of known size; the expected places worked out by hand in the test.

#include "figure_geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

BendingRow row(const std::string& load, const std::string& plane, const std::string& pair, double axial,
               double x, double y, double expanded) {
    BendingRow r;
    r.load = load;
    r.plane = plane;
    r.pair = pair;
    r.inverted = pair == "0/180 inverted";
    r.first_capture = 1;
    r.second_capture = 2;
    r.axial_mean = axial;
    r.machine.x = x;
    r.machine.y = y;
    r.machine.mag = std::hypot(x, y);
    r.machine.percent = 100.0 * r.machine.mag / axial;
    MachineUncertainty u;
    u.expanded_vector_percent = expanded;
    r.uncertainty = u;
    return r;
}

// Plane A at 800 (2 %, U 0.5) and 1600 (5 %, U 1); plane B at 1600 (1 %, U 2); an inverted upper
// height; a row with a capture missing and one with a NaN figure, both left out.
std::vector<BendingRow> rows() {
    BendingRow missing = row("20 kN", "A", "90/270", NaN, NaN, NaN, NaN);
    missing.missing = "no 270\u00B0 capture";
    return {row("10 kN", "A", "0/180", 800.0, 16.0, 0.0, 0.5),
            row("20 kN", "A", "0/180", 1600.0, 48.0, -64.0, 1.0),
            missing,
            row("20 kN", "B", "0/180", 1600.0, 0.0, 16.0, 2.0),
            row("20 kN", "upper", "0/180 inverted", 1600.0, 48.0, -64.0, 1.0),
            row("30 kN", "B", "0/180", NaN, 1.0, 1.0, 0.1)};
}

const FigureFrame FRAME{100.0, 50.0, 400.0, 200.0};
} // namespace

TEST(FigureGeometry, SeriesPerPlaneAndPairOfTheCompleteFiniteRows) {
    const std::vector<FigureSeries> series = figure_series(rows());
    ASSERT_EQ(series.size(), 3u);
    EXPECT_EQ(series[0].name, "Plane A");
    EXPECT_EQ(series[1].name, "Plane B");
    EXPECT_EQ(series[2].name, "upper height, inverted");
    ASSERT_EQ(series[0].points.size(), 2u);
    EXPECT_EQ(series[0].points[1].load, "20 kN");
    EXPECT_DOUBLE_EQ(series[0].points[1].percent, 5.0);
    EXPECT_DOUBLE_EQ(series[0].points[1].x_percent, 3.0);
    EXPECT_DOUBLE_EQ(series[0].points[1].y_percent, -4.0);
    EXPECT_EQ(series[1].points.size(), 1u) << "the NaN row is not drawn";
}

TEST(FigureGeometry, BendingFigurePutsPointsBarsAndTheLimitWhereTheAxesSay) {
    // x: 0 to 1600 in steps of 200; y: the limit 10 % with 5 % headroom, 10.5, gives 0 to 12 in 2s.
    const BendingFigureLayout layout = bending_figure(figure_series(rows()), 10.0, FRAME);
    EXPECT_EQ(layout.axial.min, 0.0);
    EXPECT_EQ(layout.axial.max, 1600.0);
    EXPECT_EQ(layout.axial.step, 200.0);
    EXPECT_EQ(layout.percent.max, 12.0);
    EXPECT_EQ(layout.percent.step, 2.0);
    const double per_percent = 200.0 / 12.0;
    const double bottom = 250.0;
    EXPECT_NEAR(layout.limit_y, bottom - 10.0 * per_percent, 1e-9);
    ASSERT_EQ(layout.series.size(), 3u);
    const BendingMark& a800 = layout.series[0][0];
    EXPECT_NEAR(a800.x, 300.0, 1e-9);
    EXPECT_NEAR(a800.y, bottom - 2.0 * per_percent, 1e-9);
    EXPECT_NEAR(a800.bar_top, bottom - 2.5 * per_percent, 1e-9);
    EXPECT_NEAR(a800.bar_bottom, bottom - 1.5 * per_percent, 1e-9);
    const BendingMark& a1600 = layout.series[0][1];
    EXPECT_NEAR(a1600.x, 500.0, 1e-9);
    EXPECT_NEAR(a1600.y, bottom - 5.0 * per_percent, 1e-9);
    // Plane B's bar (1 % ± 2 %) stops at 0: a magnitude is never negative.
    EXPECT_NEAR(layout.series[1][0].bar_bottom, bottom, 1e-9);
    EXPECT_NEAR(layout.series[1][0].bar_top, bottom - 3.0 * per_percent, 1e-9);
}

TEST(FigureGeometry, BendingFigureGrowsToAPointAboveTheLimit) {
    // 14 % + 1 %: up to 16 in 2s, the limit below the top.
    const BendingFigureLayout layout =
        bending_figure(figure_series({row("5 kN", "A", "0/180", 500.0, 70.0, 0.0, 1.0)}), 10.0, FRAME);
    EXPECT_EQ(layout.percent.max, 16.0);
    EXPECT_NEAR(layout.series[0][0].bar_top, 250.0 - 15.0 * 200.0 / 16.0, 1e-9);
    EXPECT_GT(layout.limit_y, 50.0);
}

TEST(FigureGeometry, PolarFigurePutsVectorsAndTheCircleAroundTheCentre) {
    // The largest vector is 5 %, the limit 10 %: rings of 5 % up to 15 % (10.5 with headroom); a square
    // of 200 centred in the frame, 100 per 15 %.
    const PolarFigureLayout layout = polar_figure(figure_series(rows()), 10.0, FRAME);
    EXPECT_EQ(layout.radius.max, 15.0);
    EXPECT_EQ(layout.radius.step, 5.0);
    EXPECT_NEAR(layout.center_x, 300.0, 1e-9);
    EXPECT_NEAR(layout.center_y, 150.0, 1e-9);
    const double scale = 100.0 / 15.0;
    EXPECT_NEAR(layout.scale, scale, 1e-12);
    EXPECT_NEAR(layout.limit_radius, 10.0 * scale, 1e-9);
    ASSERT_EQ(layout.series.size(), 3u);
    // Plane A at 20 kN: (48, -64) of 1600 is (3 %, -4 %): right of the centre and below it (y down).
    EXPECT_NEAR(layout.series[0][1].x, 300.0 + 3.0 * scale, 1e-9);
    EXPECT_NEAR(layout.series[0][1].y, 150.0 + 4.0 * scale, 1e-9);
    // Plane B: (0, 16) of 1600 is 1 % toward the 90° gauge, straight up.
    EXPECT_NEAR(layout.series[1][0].x, 300.0, 1e-9);
    EXPECT_NEAR(layout.series[1][0].y, 150.0 - scale, 1e-9);
}

TEST(FigureGeometry, NothingToDrawStillGivesAxesAndTheLimit) {
    const BendingFigureLayout bending = bending_figure({}, 5.0, FRAME);
    EXPECT_GT(bending.percent.max, 5.0);
    EXPECT_GT(bending.axial.max, bending.axial.min);
    EXPECT_TRUE(std::isfinite(bending.limit_y));
    const PolarFigureLayout polar = polar_figure({}, 5.0, FRAME);
    EXPECT_GT(polar.limit_radius, 0.0);
    EXPECT_LT(polar.limit_radius, 100.0);
}
