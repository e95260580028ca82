// The rigid-grip model against a probe whose gauges are computed from its end conditions
// (probe_in_grips.h): offset and tilt recovered from two planes, and the S/C split.

#include "clamped_beam.h"
#include "probe_in_grips.h"
#include "sc_components.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>

namespace {
using probe_in_grips::RigidGrips;

AdjustmentFixture fixture(double length, double za, double zb, double radius) {
    AdjustmentFixture f;
    f.free_length_mm = length;
    f.plane_a_height_mm = za;
    f.plane_b_height_mm = zb;
    f.gauge_radius_mm = radius;
    f.strain_per_unit = 1e-6; // the gauges read µε
    return f;
}

struct RecoveryCase {
    const char* name;
    double length, za, zb, radius;
    Planar offset_mm, tilt_rad;
};

void PrintTo(const RecoveryCase& c, std::ostream* os) {
    *os << c.name;
}

class RigidGripRecovery : public testing::TestWithParam<RecoveryCase> {};

TEST_P(RigidGripRecovery, OffsetAndTiltComeBackFromTwoPlanes) {
    const RecoveryCase& c = GetParam();
    const RigidGrips grips{c.length, c.radius, c.offset_mm, c.tilt_rad};
    const PlanePair seen = grips.bending(c.za, c.zb);
    const auto m = misalignment_from(fixture(c.length, c.za, c.zb, c.radius), seen);
    ASSERT_TRUE(m.has_value());
    const double offset_scale = std::max(std::abs(c.offset_mm), 1e-3);
    const double tilt_scale = std::max(std::abs(c.tilt_rad), 1e-5);
    EXPECT_LT(std::abs(m->offset_mm - c.offset_mm), 1e-9 * offset_scale) << m->offset_mm;
    EXPECT_LT(std::abs(m->tilt_rad - c.tilt_rad), 1e-9 * tilt_scale) << m->tilt_rad;
    // And forward: the model's bending is what the probe shows.
    const PlanePair model = rigid_grip_bending(fixture(c.length, c.za, c.zb, c.radius), *m);
    EXPECT_LE(pair_norm(model - seen), 1e-9 * pair_norm(seen));
}

INSTANTIATE_TEST_SUITE_P(
    Table, RigidGripRecovery,
    testing::Values(
        // Planes symmetric about mid-length, offset alone, tilt alone, both.
        RecoveryCase{"OffsetAlone", 200, 70, 130, 6.35, {0.1, 0.0}, {}},
        RecoveryCase{"TiltAlone", 200, 70, 130, 6.35, {}, {0.0, 2e-4}},
        RecoveryCase{"Both", 200, 70, 130, 6.35, {-0.03, 0.08}, {1.5e-4, -0.7e-4}},
        // Planes off-centre, plane A above plane B, a plane at a third of L where a tilt bends nothing.
        RecoveryCase{"OffCentre", 150, 30, 60, 5.0, {0.02, 0.02}, {-3e-4, 1e-4}},
        RecoveryCase{"AAboveB", 180, 120, 40, 4.0, {0.05, -0.01}, {2e-4, 2e-4}},
        RecoveryCase{"PlaneAtAThird", 240, 80, 200, 6.35, {0.0, -0.04}, {1e-4, 0.0}},
        RecoveryCase{"Aligned", 200, 70, 130, 6.35, {}, {}}),
    [](const testing::TestParamInfo<RecoveryCase>& info) { return std::string(info.param.name); });

TEST(RigidGripRecovery, PlanesAtOneHeightGiveNothing) {
    const RigidGrips grips{200, 6.35, {0.1, 0}, {1e-4, 0}};
    EXPECT_FALSE(misalignment_from(fixture(200, 100, 100, 6.35), grips.bending(100, 100)).has_value());
}

// The gauge convention: the bending vector points to the stretched side. An upper grip moved toward
// 0° pulls the probe into an S whose lower half is stretched on the 180° side.
TEST(RigidGripSigns, OffsetTowardZeroStretchesThe180SideBelowMidLength) {
    const AdjustmentFixture f = fixture(200, 50, 150, 6.35);
    const PlanePair b = rigid_grip_bending(f, Misalignment{{0.1, 0.0}, {}});
    const RigidGrips grips{200, 6.35, {0.1, 0.0}, {}};
    const auto lower = grips.gauges_microstrain(50, 0.0);
    EXPECT_GT(lower[2], lower[0]); // 180° stretched
    EXPECT_LT(b.a.real(), 0.0);
    EXPECT_GT(b.b.real(), 0.0);
    EXPECT_NEAR(b.a.imag(), 0.0, 1e-12);
}

TEST(ScComponents, OffsetGivesAnSAndTiltMostlyAC) {
    // Planes symmetric about mid-length.
    const ScComponents offset = sc_components(RigidGrips{200, 6.35, {0.0, 0.05}, {}}.bending(70, 130));
    EXPECT_LT(std::abs(offset.c), 1e-9 * std::abs(offset.s));
    const ScComponents tilt = sc_components(RigidGrips{200, 6.35, {}, {2e-4, 0.0}}.bending(70, 130));
    EXPECT_GT(std::abs(tilt.c), std::abs(tilt.s));
    // The C of a tilt toward 0° at mid-length: b = -c 2 theta / L (3/2 - 1) points toward 180°.
    EXPECT_NEAR(vector_figures(tilt.c, 1600).toward_deg, 180.0, 1e-9);
    EXPECT_NEAR(vector_figures(tilt.c, 1600).magnitude, 6.35 * 2 * 2e-4 / 200 * 0.5 * 1e6, 1e-9);
}

TEST(VectorFigures, MagnitudeDirectionAndPercent) {
    const VectorFigures v = vector_figures({-30.0, -40.0}, -2000.0);
    EXPECT_DOUBLE_EQ(v.magnitude, 50.0);
    EXPECT_NEAR(v.toward_deg, 233.13010235415598, 1e-9); // 180° + atan(4/3)
    EXPECT_DOUBLE_EQ(v.percent, 2.5);
    EXPECT_DOUBLE_EQ(bending_scatter(2, 2, 2, 2), 2.0);
}

// A probe turned a quarter counter-clockwise in the grips has its 0° gauge where the machine's 90° is:
// a machine bending toward 90° stretches that gauge, which the probe reports toward 0°.
TEST(MachineCoordinates, GaugeVectorsTurnForwardByTheOrientation) {
    const Planar seen_at_90 = machine_from_gauges({30.0, 0.0}, 90.0);
    EXPECT_NEAR(seen_at_90.real(), 0.0, 1e-12);
    EXPECT_NEAR(seen_at_90.imag(), 30.0, 1e-12);
    const Planar seen_at_180 = machine_from_gauges({3.0, 4.0}, 180.0);
    EXPECT_NEAR(seen_at_180.real(), -3.0, 1e-12);
    EXPECT_NEAR(seen_at_180.imag(), -4.0, 1e-12);
}

} // namespace
