#include "axial_bending.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <ostream>
#include <string>

namespace {
constexpr double NAN_VALUE = std::numeric_limits<double>::quiet_NaN();

struct KnownAnswer {
    const char* name;
    double e0, e90, e180, e270;
    BendingResult expected;
};

void PrintTo(const KnownAnswer& c, std::ostream* os) {
    *os << c.name;
}

// Zero is expected exactly; other values to within 4 ULP.
void expect_close(double actual, double expected, const char* field) {
    if (expected == 0.0) {
        EXPECT_EQ(actual, 0.0) << field;
    } else {
        EXPECT_DOUBLE_EQ(actual, expected) << field;
    }
}

class AxialBendingKnownAnswer : public testing::TestWithParam<KnownAnswer> {};

TEST_P(AxialBendingKnownAnswer, AllSixFields) {
    const KnownAnswer& c = GetParam();
    const BendingResult r = axial_bending(c.e0, c.e90, c.e180, c.e270);
    expect_close(r.eps_ax, c.expected.eps_ax, "eps_ax");
    expect_close(r.eps_bx, c.expected.eps_bx, "eps_bx");
    expect_close(r.eps_by, c.expected.eps_by, "eps_by");
    expect_close(r.eps_b_mag, c.expected.eps_b_mag, "eps_b_mag");
    expect_close(r.phi, c.expected.phi, "phi");
    expect_close(r.percent_bending, c.expected.percent_bending, "percent_bending");
}

// Expected values worked by hand from the decomposition: pair means, their mean as the axial strain,
// half-differences as the bending vector, its length and angle, and the length over the axial
// strain's magnitude (floored at 1e-6) in percent.
// One case a row, as written: the formatter would put one field a line.
// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Table, AxialBendingKnownAnswer,
    testing::Values(
        // A probe loaded to 2000 with bending of 100 on both axes: 141.42 at 45°, 7.07 % (field example).
        KnownAnswer{"fromTheField", 2100, 2100, 1900, 1900,
                    {2000.0, 100.0, 100.0, 100.0 * std::numbers::sqrt2, std::numbers::pi / 4,
                     5.0 * std::numbers::sqrt2}},
        KnownAnswer{"equalStrainsHaveNoBending", 250, 250, 250, 250, {250.0, 0.0, 0.0, 0.0, 0.0, 0.0}},
        // Zero axial strain: the divisor is the floor 1e-6, so 100 / 1e-6 * 100 %.
        KnownAnswer{"zeroAxialStrainUsesTheDivisorFloor", 100, 0, -100, 0, {0.0, 100.0, 0.0, 100.0, 0.0, 1e10}},
        KnownAnswer{"bendingAlongYPointsAtNinetyDegrees", 10, 20, 10, 0,
                    {10.0, 0.0, 10.0, 10.0, std::numbers::pi / 2, 100.0}},
        // Compression: the divisor is the magnitude, so the percent stays positive.
        KnownAnswer{"compressionGivesPositivePercentBending", -1900, -2000, -2100, -2000,
                    {-2000.0, 100.0, 0.0, 100.0, 0.0, 5.0}}),
    [](const testing::TestParamInfo<KnownAnswer>& info) { return std::string(info.param.name); });
// clang-format on

TEST(AxialBending, HugeStrainsDoNotOverflowTheMagnitude) {
    // eps_bx = eps_by = 5e307: squaring either would overflow.
    const BendingResult r = axial_bending(1e308, 1e308, 0, 0);
    EXPECT_TRUE(std::isfinite(r.eps_b_mag));
    EXPECT_NEAR(r.eps_b_mag / 5e307, std::sqrt(2.0), 1e-12);
}

TEST(AxialBending, NanPropagatesIntoEveryFieldItEnters) {
    // e0 enters eps_ax, eps_bx and through them everything but eps_by.
    const BendingResult r0 = axial_bending(NAN_VALUE, 10, 20, 30);
    EXPECT_TRUE(std::isnan(r0.eps_ax));
    EXPECT_TRUE(std::isnan(r0.eps_bx));
    EXPECT_FALSE(std::isnan(r0.eps_by));
    EXPECT_TRUE(std::isnan(r0.eps_b_mag));
    EXPECT_TRUE(std::isnan(r0.phi));
    EXPECT_TRUE(std::isnan(r0.percent_bending));

    // e90 leaves eps_bx alone.
    const BendingResult r90 = axial_bending(10, NAN_VALUE, 20, 30);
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
