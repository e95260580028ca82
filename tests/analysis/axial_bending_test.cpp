#include "axial_bending.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

namespace {
constexpr double nan_v = std::numeric_limits<double>::quiet_NaN();

TEST(AxialBending, KnownAnswerFromTheField) {
    // Gauges 2100 (0°), 2100 (90°), 1900 (180°), 1900 (270°): a probe loaded to 2000 with bending
    // of 100 on both axes, so 141.42 at 45° and 7.07 % of the axial strain.
    const BendingResult r = axial_bending(2100, 2100, 1900, 1900);
    EXPECT_DOUBLE_EQ(r.eps_ax, 2000.0);
    EXPECT_DOUBLE_EQ(r.eps_bx, 100.0);
    EXPECT_DOUBLE_EQ(r.eps_by, 100.0);
    EXPECT_NEAR(r.eps_b_mag, 141.4213562, 1e-6);
    EXPECT_NEAR(r.phi * 180.0 / std::numbers::pi, 45.0, 1e-12);
    EXPECT_NEAR(r.percent_bending, 7.0710678, 1e-6);
}

TEST(AxialBending, EqualStrainsHaveNoBending) {
    const BendingResult r = axial_bending(250, 250, 250, 250);
    EXPECT_DOUBLE_EQ(r.eps_ax, 250.0);
    EXPECT_EQ(r.eps_bx, 0.0);
    EXPECT_EQ(r.eps_by, 0.0);
    EXPECT_EQ(r.eps_b_mag, 0.0);
    EXPECT_EQ(r.phi, 0.0);
    EXPECT_EQ(r.percent_bending, 0.0);
}

TEST(AxialBending, ZeroAxialStrainUsesTheDivisorFloor) {
    const BendingResult r = axial_bending(100, 0, -100, 0);
    EXPECT_EQ(r.eps_ax, 0.0);
    EXPECT_DOUBLE_EQ(r.eps_bx, 100.0);
    EXPECT_DOUBLE_EQ(r.eps_b_mag, 100.0);
    EXPECT_EQ(r.phi, 0.0);
    EXPECT_DOUBLE_EQ(r.percent_bending, 1e10);
}

TEST(AxialBending, BendingAlongYPointsAtNinetyDegrees) {
    const BendingResult r = axial_bending(10, 20, 10, 0);
    EXPECT_DOUBLE_EQ(r.eps_by, 10.0);
    EXPECT_DOUBLE_EQ(r.phi, std::numbers::pi / 2);
}

TEST(AxialBending, CompressionGivesPositivePercentBending) {
    const BendingResult r = axial_bending(-1900, -2000, -2100, -2000);
    EXPECT_DOUBLE_EQ(r.eps_ax, -2000.0);
    EXPECT_DOUBLE_EQ(r.eps_bx, 100.0);
    EXPECT_DOUBLE_EQ(r.percent_bending, 5.0);
}

TEST(AxialBending, HugeStrainsDoNotOverflowTheMagnitude) {
    // eps_bx = eps_by = 5e307: squaring either would overflow.
    const BendingResult r = axial_bending(1e308, 1e308, 0, 0);
    EXPECT_TRUE(std::isfinite(r.eps_b_mag));
    EXPECT_NEAR(r.eps_b_mag / 5e307, std::sqrt(2.0), 1e-12);
}

TEST(AxialBending, NanPropagatesIntoEveryFieldItEnters) {
    // e0 enters eps_ax, eps_bx and through them everything but eps_by.
    const BendingResult r0 = axial_bending(nan_v, 10, 20, 30);
    EXPECT_TRUE(std::isnan(r0.eps_ax));
    EXPECT_TRUE(std::isnan(r0.eps_bx));
    EXPECT_FALSE(std::isnan(r0.eps_by));
    EXPECT_TRUE(std::isnan(r0.eps_b_mag));
    EXPECT_TRUE(std::isnan(r0.phi));
    EXPECT_TRUE(std::isnan(r0.percent_bending));

    // e90 leaves eps_bx alone.
    const BendingResult r90 = axial_bending(10, nan_v, 20, 30);
    EXPECT_FALSE(std::isnan(r90.eps_bx));
    EXPECT_TRUE(std::isnan(r90.eps_by));
    EXPECT_TRUE(std::isnan(r90.percent_bending));
}

TEST(AxialBending, NanAxialStrainIsNotFlooredByEpsMin) {
    // Infinite gauges of opposite sign: eps_ax is NaN while the bending stays infinite.
    const double inf = std::numeric_limits<double>::infinity();
    const BendingResult r = axial_bending(inf, 0, -inf, 0);
    EXPECT_TRUE(std::isnan(r.eps_ax));
    EXPECT_TRUE(std::isnan(r.percent_bending));
}
} // namespace
