/*
 * Checks the way from gauge readings to the finished report: the bending measures of a plane, the
 * split into machine and probe bending, the class judgement, the worst verdict and the report that
 * gathers them. Most inputs start from a stated truth about a plane, which gauges_seen turns into
 * four readings and capture_of sends through the averager and make_capture, so separate and
 * verdict_of work on captures built by the program's own code. Expected figures are worked out by
 * hand or taken from the probe model. Tables list rows in the order the results must have, since
 * they are compared index by index.
 */
#include "run_report.h"

#include "capture.h"
#include "error_message.h"
#include "probe_model.h"
#include "section_results.h"
#include "test_settings.h"
#include "zero.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <limits>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

namespace {
// NaN is unequal even to itself, so an expected value holding it has to go through expect_same;
// EXPECT_EQ would fail on a correct result.
constexpr double NAN_VALUE = std::numeric_limits<double>::quiet_NaN();
constexpr double SQRT2 = std::numbers::sqrt2;
// atan2 of the 3-4-5 and 5-12-13 triangles, in degrees.
constexpr double DEG_3_4 = 36.869897645844021;  // atan2(3, 4)
// The two 3-4-5 angles add up to 90°, which lets vectors in other quadrants be written as 90° plus
// one of them.
constexpr double DEG_4_3 = 53.130102354155979;  // atan2(4, 3)
constexpr double DEG_5_12 = 22.619864948040426; // atan2(5, 12)

// The test settings (see test_settings.cpp): plane A on channels 1-4, plane B on 5-8; small-strain
// classes "Class 3" up to 30 and "Class 10" up to 100, percent classes "Class 3" up to 3 % and
// "Class 10" up to 10 %, else "out of class".

/// Equal within `tolerance`, or both NaN.
void expect_same(double actual, double expected, const std::string& what, double tolerance = 1e-9) {
    // EXPECT_NEAR fails whenever a NaN is involved, so an expected NaN needs its own branch. A NaN
    // that turns up where a number is expected still fails in the other branch.
    if (std::isnan(expected))
        EXPECT_TRUE(std::isnan(actual)) << what << " is " << actual << ", expected NaN";
    else
        EXPECT_NEAR(actual, expected, tolerance) << what;
}

// Angles are compared as plain numbers, without wrapping: 180° and -180° count as different. An
// expected phi_deg must therefore be written in the range the results use, with negative angles
// below the x axis.
void expect_vector(const BendingVector& actual, const BendingVector& expected, const std::string& what) {
    expect_same(actual.x, expected.x, what + ".x");
    expect_same(actual.y, expected.y, what + ".y");
    expect_same(actual.mag, expected.mag, what + ".mag");
    expect_same(actual.phi_deg, expected.phi_deg, what + ".phi_deg");
    expect_same(actual.percent, expected.percent, what + ".percent");
}

// ---------------------------------------------------------------------------------------------------
// Captures from what is true of a plane: its axial strain, the frame's bending in the machine's
// coordinates and the probe's own in its gauge coordinates. A probe turned by θ sees the frame's vector
// turned by -θ; its own stays.

struct Vec2 {
    double x = 0.0;
    double y = 0.0;
};

// Both vectors are in the strain unit of `axial`. Turning the probe leaves `axial` and `probe` as
// they are and changes just how `frame` is seen.
struct PlaneTruth {
    double axial = 0.0;
    Vec2 frame;
    Vec2 probe;
};

/// R(-θ)·v for the four orientations, exactly.
Vec2 seen_turned(Vec2 v, int orientation_deg) {
    // Swapping and negating components avoids the rounding of sine and cosine, so components that
    // should cancel do so exactly. A frame vector (40, 30) is seen as (30, -40) at 90° and as
    // (-40, -30) at 180°.
    switch (orientation_deg) {
    case 0:
        return v;
    case 90:
        return {v.y, -v.x};
    case 180:
        return {-v.x, -v.y};
    case 270:
        return {-v.y, v.x};
    default:
        // Fails the running test but lets it go on, so a value must still be returned.
        ADD_FAILURE() << "orientation " << orientation_deg;
        return v;
    }
}

// Readings in the order 0°, 90°, 180°, 270°. Opposite gauges see the bending with opposite signs,
// so their mean is the axial strain and half their difference a component of the bending. Frame
// bending (40, 30) at 2000 reads 2040, 2030, 1960, 1970 at 0°, and 1960, 1970, 2040, 2030 at 180°.
std::array<double, 4> gauges_seen(const PlaneTruth& t, int orientation_deg) {
    // Turn the frame's vector before adding the probe's. Turning the sum would make both change
    // sign at 180°, and the separation would have nothing to tell them apart by.
    const Vec2 f = seen_turned(t.frame, orientation_deg);
    const Vec2 b{f.x + t.probe.x, f.y + t.probe.y};
    return {t.axial + b.x, t.axial + b.y, t.axial - b.x, t.axial - b.y};
}

/// A capture of one frame of these gauges, labelled as the operator would.
Capture capture_of(int number, const std::string& load, int orientation_deg, const std::array<double, 4>& a,
                   const std::array<double, 4>& b, const Settings& settings = test_settings()) {
    // One frame goes in, so the averages are the readings themselves and expected figures can be
    // worked out from the arguments.
    FrameAverager averager;
    add_frame(averager,
              {{1, a[0]}, {2, a[1]}, {3, a[2]}, {4, a[3]}, {5, b[0]}, {6, b[1]}, {7, b[2]}, {8, b[3]}});
    Capture capture = make_capture(averager, {}, settings);
    // make_capture is given neither number nor label, so both are added afterwards. The number is
    // what separations and verdicts refer to; load and orientation decide which captures form a
    // pair.
    capture.number = number;
    capture.label = {load, orientation_deg};
    return capture;
}

// One capture of the whole probe: both planes share the orientation, but each has its own truth,
// so a single pair of shots can test two different bending states.
struct Shot {
    int number;
    const char* load;
    int orientation_deg;
    PlaneTruth a;
    PlaneTruth b;
};

Capture capture_of(const Shot& shot) {
    return capture_of(shot.number, shot.load, shot.orientation_deg, gauges_seen(shot.a, shot.orientation_deg),
                      gauges_seen(shot.b, shot.orientation_deg));
}

// ---------------------------------------------------------------------------------------------------
// BendingMeasures

struct MeasuresCase {
    const char* name;
    std::array<double, 4> gauges;
    // In braces the order is vector_mag, vector_percent, gauge_max, gauge_max_percent.
    BendingMeasures expected;
};

// Readings 2000, 1940, 2000, 2060 have the mean 2000 and the half differences 0 and (1940 - 2060)
// / 2 = -60, so the vector's length is 60, or 3 %. The largest distance of a gauge from the mean
// is 60 as well. Without axial strain, a bending of 100 must give 1e10 %, which is 100 * 100 /
// 1e-6: the divisor is held at 1e-6 instead of reaching zero.
TEST(BendingMeasures, BothMeasuresOfAPlane) {
    const std::vector<MeasuresCase> cases{
        // The header's example: axial 2000, bending (100, 100) at 45°; each gauge 100 off the axial.
        {"bending between the gauges", {2100, 2100, 1900, 1900}, {100 * SQRT2, 5 * SQRT2, 100, 5}},
        {"bending along a gauge axis, both measures agree", {2100, 2000, 1900, 2000}, {100, 5, 100, 5}},
        {"bending along the 90° axis", {2000, 1940, 2000, 2060}, {60, 3, 60, 3}},
        {"compression: percent of |axial|", {-2100, -2100, -1900, -1900}, {100 * SQRT2, 5 * SQRT2, 100, 5}},
        {"no bending", {500, 500, 500, 500}, {0, 0, 0, 0}},
        // Axial 505, bending (10, 0); the 0° gauge is 15 off the axial, the others 5: the simple
        // maximum can exceed the vector's length.
        {"one gauge off", {520, 500, 500, 500}, {10, 100.0 * 10 / 505, 15, 100.0 * 15 / 505}},
        {"no axial strain: percent over the floor", {100, 0, -100, 0}, {100, 1e10, 100, 1e10}},
        {"NaN at 0°", {NAN_VALUE, 2100, 1900, 1900}, {NAN_VALUE, NAN_VALUE, NAN_VALUE, NAN_VALUE}},
        {"NaN at 90°", {2100, NAN_VALUE, 1900, 1900}, {NAN_VALUE, NAN_VALUE, NAN_VALUE, NAN_VALUE}},
        {"NaN at 180°", {2100, 2100, NAN_VALUE, 1900}, {NAN_VALUE, NAN_VALUE, NAN_VALUE, NAN_VALUE}},
        {"NaN at 270°", {2100, 2100, 1900, NAN_VALUE}, {NAN_VALUE, NAN_VALUE, NAN_VALUE, NAN_VALUE}},
    };
    for (const MeasuresCase& c : cases) {
        SCOPED_TRACE(c.name);
        const BendingMeasures m = bending_measures(c.gauges);
        expect_same(m.vector_mag, c.expected.vector_mag, "vector_mag");
        expect_same(m.vector_percent, c.expected.vector_percent, "vector_percent");
        expect_same(m.gauge_max, c.expected.gauge_max, "gauge_max");
        expect_same(m.gauge_max_percent, c.expected.gauge_max_percent, "gauge_max_percent", 1e-9 * 1e10);
    }
}

// The comparison is exact, without a tolerance: the report and the live display must show the same
// figure to the last bit. A second formula that is equal on paper but rounds differently would
// fail on these uneven readings.
TEST(BendingMeasures, VectorMeasuresAreThoseOfTheLiveDisplay) {
    const std::array<double, 4> g{2130.5, 1987.25, 1893.0, 2011.75};
    const BendingMeasures m = bending_measures(g);
    const BendingResult r = axial_bending(g[0], g[1], g[2], g[3]);
    EXPECT_EQ(m.vector_mag, r.eps_b_mag);
    EXPECT_EQ(m.vector_percent, r.percent_bending);
}

// With one infinite gauge the mean is infinite too, so that gauge's own deviation is infinity
// minus infinity, a NaN, while the others are infinite. Comparisons with NaN are false, so what a
// running maximum keeps can depend on the order; hence the infinity is tried at each of the four
// positions.
TEST(BendingMeasures, AnInfiniteGaugeGivesNoFiniteMaximum) {
    for (std::size_t i = 0; i < 4; ++i) {
        std::array<double, 4> g{2000, 2000, 2000, 2000};
        g[i] = std::numeric_limits<double>::infinity();
        EXPECT_FALSE(std::isfinite(bending_measures(g).gauge_max)) << "gauge " << i;
    }
}

// ---------------------------------------------------------------------------------------------------
// section_gauges

TEST(SectionGauges, InTheOrderE0E90E180E270WhateverTheChannels) {
    // The channels follow neither the angles nor the order of the keys, so reading them in channel
    // order would give a wrong array. Channel 9 belongs to no gauge of the section and must be
    // ignored.
    SectionMap map{{"A", {{"e270", 1}, {"e0", 7}, {"e180", 3}, {"e90", 2}}}};
    const ChannelMap vals{{1, 270.0}, {2, 90.0}, {3, 180.0}, {7, 0.5}, {9, 99.0}};
    EXPECT_EQ(section_gauges(map, "A", vals), (std::array<double, 4>{0.5, 90.0, 180.0, 270.0}));
}

struct MissingCase {
    const char* name;
    const char* section;
    SectionMap map;
    ChannelMap vals;
    const char* message;
};

// Starts from a complete map and complete values; each case takes one thing away. Both functions
// must fail with the same text, whichever of them meets the faulty map first.
TEST(SectionGauges, NamesWhatIsMissingAsSectionResultDoes) {
    const GaugeChannels a{{"e0", 1}, {"e90", 2}, {"e180", 3}, {"e270", 4}};
    const ChannelMap all{{1, 1.0}, {2, 2.0}, {3, 3.0}, {4, 4.0}};
    const std::vector<MissingCase> cases{
        {"section", "B", {{"A", a}}, all, "Section 'B' is missing from the section map"},
        {"gauge key",
         "A",
         {{"A", {{"e0", 1}, {"e90", 2}, {"e270", 4}}}},
         all,
         "Gauge key 'e180' is missing from section 'A' of the section map"},
        {"channel value",
         "A",
         {{"A", a}},
         {{1, 1.0}, {2, 2.0}, {4, 4.0}},
         "No value for channel 3 (gauge 'e180' of section 'A')"},
    };
    for (const MissingCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The call sits in a lambda so that it throws inside error_message_of, which hands back
        // the text to compare.
        EXPECT_EQ(error_message_of<SectionMapError>([&] { return section_gauges(c.map, c.section, c.vals); }),
                  c.message);
        EXPECT_EQ(error_message_of<SectionMapError>([&] { return section_result(c.map, c.section, c.vals); }),
                  c.message);
    }
}

// ---------------------------------------------------------------------------------------------------
// separate

TEST(PairName, AsTheReportSaysIt) {
    // The test of separate compares pairs through these names, so the two must stay distinct.
    EXPECT_EQ(pair_name(OrientationPair::deg_0_180), "0/180");
    EXPECT_EQ(pair_name(OrientationPair::deg_90_270), "90/270");
}

// Plane truths of the table, with what a complete pair must find.
// Pure frame bending (40, 30) at 2000: 50 at 36.87°, 2.5 % -> "Class 3" on the percent table.
constexpr PlaneTruth FRAME_ONLY{2000, {40, 30}, {0, 0}};
// The fields are x, y, mag, phi_deg and percent, in machine coordinates. The probe part expected
// with it is ZERO_VECTOR.
constexpr BendingVector FRAME_ONLY_MACHINE{40, 30, 50, DEG_3_4, 2.5};
// Pure probe bending (-20, 0) at 500: 20 at 180°, 4 %; no frame bending, judged 0 -> "Class 3".
constexpr PlaneTruth PROBE_ONLY{500, {0, 0}, {-20, 0}};
// atan2 gives 180° for (-20, +0) but -180° for (-20, -0), and expect_vector tells the two apart,
// so the sign of a zero y component matters here.
constexpr BendingVector PROBE_ONLY_SPECIMEN{-20, 0, 20, 180, 4};
// Both, at different angles, at 1500: frame (0, 60) = 60 at 90°, 4 % -> "Class 10"; probe (24, -18) =
// 30 at -36.87°, 2 %.
constexpr PlaneTruth BOTH_A{1500, {0, 60}, {24, -18}};
constexpr BendingVector BOTH_A_MACHINE{0, 60, 60, 90, 4};
constexpr BendingVector BOTH_A_SPECIMEN{24, -18, 30, -DEG_3_4, 2};
// Both at 800 (small-strain table): frame (-30, 40) = 50 at 126.87°, 6.25 % -> judged 50, "Class 10";
// probe (12, 5) = 13 at 22.62°, 1.625 %.
constexpr PlaneTruth BOTH_B{800, {-30, 40}, {12, 5}};
constexpr BendingVector BOTH_B_MACHINE{-30, 40, 50, 90 + DEG_3_4, 6.25};
constexpr BendingVector BOTH_B_SPECIMEN{12, 5, 13, DEG_5_12, 1.625};
// Frame bending out of class: (-120, -90) = 150 at -143.13°, 12.5 % at 1200 -> "out of class".
constexpr PlaneTruth FRAME_OUT{1200, {-120, -90}, {0, 0}};
// The vector lies in the third quadrant, 53.13° beyond the -90° axis, hence the negative sum.
constexpr BendingVector FRAME_OUT_MACHINE{-120, -90, 150, -(90 + DEG_4_3), 12.5};

// Vanished bending must come out with the direction 0°, not with NaN or with an angle left over
// from signed zeros.
constexpr BendingVector ZERO_VECTOR{0, 0, 0, 0, 0};
constexpr BendingVector NAN_VECTOR{NAN_VALUE, NAN_VALUE, NAN_VALUE, NAN_VALUE, NAN_VALUE};

// What one separation must contain: a load, a plane and a pair of orientations half a turn apart,
// with the frame's part in `machine` and the probe's own in `specimen`.
struct Row {
    const char* load;
    const char* plane;
    OrientationPair pair;
    const char* missing;
    // The capture at 0° or 90°; `second` is the one at 180° or 270°. The orientation decides, not
    // the order of taking: if 180° was captured as number 1 and 0° as number 2, the row holds 2,
    // 1. A missing one is 0.
    int first;
    int second;
    double axial_mean;
    BendingVector machine;
    const char* machine_class;
    BendingVector specimen;
};

constexpr OrientationPair P0 = OrientationPair::deg_0_180;
constexpr OrientationPair P90 = OrientationPair::deg_90_270;

/// A row whose pair lacks a capture: NaN figures and no class.
Row missing_row(const char* load, const char* plane, OrientationPair pair, const char* missing, int first,
                int second) {
    // The number of the capture that does exist is kept, but its readings are not used for a half
    // result: even the axial mean is NaN.
    return {load, plane, pair, missing, first, second, NAN_VALUE, NAN_VECTOR, "", NAN_VECTOR};
}

struct SeparationCase {
    const char* name;
    std::vector<Shot> shots;
    std::vector<Row> rows;
};

// BOTH_A at 0° shows the bending (0 + 24, 60 - 18) = (24, 42), and at 180° (24, -60 - 18) = (24,
// -78). Half the difference is (0, 60), the frame's part; half the sum is (24, -18), the probe's.
// At 90° and 270° it shows (84, -18) and (-36, -18); half the difference is (60, 0), which must be
// turned by 90° to reach the machine's (0, 60).
TEST(Separate, MachineAndProbeBendingOfEachPair) {
    // Rows come by load, then plane A before B, then 0/180 before 90/270. The 0/180 row is there
    // for every captured load, even with neither capture taken; the 90/270 row appears once a load
    // has at least one capture at 90° or 270°.
    const std::vector<SeparationCase> cases{
        {"pure frame bending (plane A), pure probe bending (plane B)",
         {{1, "10 kN", 0, FRAME_ONLY, PROBE_ONLY}, {2, "10 kN", 180, FRAME_ONLY, PROBE_ONLY}},
         {{"10 kN", "A", P0, "", 1, 2, 2000, FRAME_ONLY_MACHINE, "Class 3", ZERO_VECTOR},
          {"10 kN", "B", P0, "", 1, 2, 500, ZERO_VECTOR, "Class 3", PROBE_ONLY_SPECIMEN}}},
        {"pure probe bending at 90/270: no machine bending, direction 0°",
         {{1, "10 kN", 90, PROBE_ONLY, PROBE_ONLY}, {2, "10 kN", 270, PROBE_ONLY, PROBE_ONLY}},
         {missing_row("10 kN", "A", P0, "no 0° and no 180° capture", 0, 0),
          {"10 kN", "A", P90, "", 1, 2, 500, ZERO_VECTOR, "Class 3", PROBE_ONLY_SPECIMEN},
          missing_row("10 kN", "B", P0, "no 0° and no 180° capture", 0, 0),
          {"10 kN", "B", P90, "", 1, 2, 500, ZERO_VECTOR, "Class 3", PROBE_ONLY_SPECIMEN}}},
        {"both at different angles; the 90/270 pair agrees with the 0/180 one",
         {{1, "20 kN", 0, BOTH_A, BOTH_B},
          {2, "20 kN", 90, BOTH_A, BOTH_B},
          {3, "20 kN", 180, BOTH_A, BOTH_B},
          {4, "20 kN", 270, BOTH_A, BOTH_B}},
         {{"20 kN", "A", P0, "", 1, 3, 1500, BOTH_A_MACHINE, "Class 10", BOTH_A_SPECIMEN},
          {"20 kN", "A", P90, "", 2, 4, 1500, BOTH_A_MACHINE, "Class 10", BOTH_A_SPECIMEN},
          {"20 kN", "B", P0, "", 1, 3, 800, BOTH_B_MACHINE, "Class 10", BOTH_B_SPECIMEN},
          {"20 kN", "B", P90, "", 2, 4, 800, BOTH_B_MACHINE, "Class 10", BOTH_B_SPECIMEN}}},
        {"machine bending out of class",
         {{1, "30 kN", 180, FRAME_OUT, FRAME_ONLY}, {2, "30 kN", 0, FRAME_OUT, FRAME_ONLY}},
         {{"30 kN", "A", P0, "", 2, 1, 1200, FRAME_OUT_MACHINE, "out of class", ZERO_VECTOR},
          {"30 kN", "B", P0, "", 2, 1, 2000, FRAME_ONLY_MACHINE, "Class 3", ZERO_VECTOR}}},
        {"no 180° capture",
         {{1, "10 kN", 0, FRAME_ONLY, FRAME_ONLY}},
         {missing_row("10 kN", "A", P0, "no 180° capture", 1, 0),
          missing_row("10 kN", "B", P0, "no 180° capture", 1, 0)}},
        {"no 0° capture",
         {{5, "10 kN", 180, FRAME_ONLY, FRAME_ONLY}},
         {missing_row("10 kN", "A", P0, "no 0° capture", 0, 5),
          missing_row("10 kN", "B", P0, "no 0° capture", 0, 5)}},
        {"a 90° capture only: neither pair complete",
         {{1, "10 kN", 90, FRAME_ONLY, FRAME_ONLY}},
         {missing_row("10 kN", "A", P0, "no 0° and no 180° capture", 0, 0),
          missing_row("10 kN", "A", P90, "no 270° capture", 1, 0),
          missing_row("10 kN", "B", P0, "no 0° and no 180° capture", 0, 0),
          missing_row("10 kN", "B", P90, "no 270° capture", 1, 0)}},
        {"0/180 complete, a 270° capture without its 90°",
         {{1, "10 kN", 0, FRAME_ONLY, BOTH_B},
          {2, "10 kN", 180, FRAME_ONLY, BOTH_B},
          {3, "10 kN", 270, FRAME_ONLY, BOTH_B}},
         {{"10 kN", "A", P0, "", 1, 2, 2000, FRAME_ONLY_MACHINE, "Class 3", ZERO_VECTOR},
          missing_row("10 kN", "A", P90, "no 90° capture", 0, 3),
          {"10 kN", "B", P0, "", 1, 2, 800, BOTH_B_MACHINE, "Class 10", BOTH_B_SPECIMEN},
          missing_row("10 kN", "B", P90, "no 90° capture", 0, 3)}},
        {"repeated captures: the latest at each orientation is used",
         {{1, "10 kN", 0, PROBE_ONLY, BOTH_A},
          {2, "10 kN", 180, FRAME_ONLY, BOTH_B},
          // capture 3 was deleted
          {4, "10 kN", 0, FRAME_ONLY, BOTH_B},
          {6, "10 kN", 180, FRAME_ONLY, PROBE_ONLY},
          {7, "10 kN", 180, FRAME_ONLY, BOTH_B}},
         {{"10 kN", "A", P0, "", 4, 7, 2000, FRAME_ONLY_MACHINE, "Class 3", ZERO_VECTOR},
          {"10 kN", "B", P0, "", 4, 7, 800, BOTH_B_MACHINE, "Class 10", BOTH_B_SPECIMEN}}},
        {"loads by their exact text, in the order first captured",
         {{1, "20 kN", 0, FRAME_ONLY, FRAME_ONLY},
          {2, "10 kN", 0, BOTH_B, BOTH_B},
          {3, "10 kN", 180, BOTH_B, BOTH_B},
          {4, "20 kN", 180, FRAME_ONLY, FRAME_ONLY},
          {5, "10kN", 0, BOTH_B, BOTH_B}},
         {{"20 kN", "A", P0, "", 1, 4, 2000, FRAME_ONLY_MACHINE, "Class 3", ZERO_VECTOR},
          {"20 kN", "B", P0, "", 1, 4, 2000, FRAME_ONLY_MACHINE, "Class 3", ZERO_VECTOR},
          {"10 kN", "A", P0, "", 2, 3, 800, BOTH_B_MACHINE, "Class 10", BOTH_B_SPECIMEN},
          {"10 kN", "B", P0, "", 2, 3, 800, BOTH_B_MACHINE, "Class 10", BOTH_B_SPECIMEN},
          missing_row("10kN", "A", P0, "no 180° capture", 5, 0),
          missing_row("10kN", "B", P0, "no 180° capture", 5, 0)}},
        {"no captures", {}, {}},
    };
    for (const SeparationCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Capture> captures;
        for (const Shot& shot : c.shots)
            captures.push_back(capture_of(shot));
        const std::vector<Separation> rows = separate(captures, test_settings());
        // A wrong count ends the test here, before the loop reads past the shorter list.
        ASSERT_EQ(rows.size(), c.rows.size());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            SCOPED_TRACE("row " + std::to_string(i));
            const Separation& s = rows[i];
            const Row& e = c.rows[i];
            EXPECT_EQ(s.load, e.load);
            EXPECT_EQ(s.plane, e.plane);
            // Comparing the names makes a failure print "0/180" instead of the bare enumerator
            // value.
            EXPECT_EQ(pair_name(s.pair), pair_name(e.pair));
            EXPECT_EQ(s.missing, e.missing);
            EXPECT_EQ(s.first_capture, e.first);
            EXPECT_EQ(s.second_capture, e.second);
            expect_same(s.axial_mean, e.axial_mean, "axial_mean");
            expect_vector(s.machine, e.machine, "machine");
            EXPECT_EQ(s.machine_class, e.machine_class);
            expect_vector(s.specimen, e.specimen, "specimen");
        }
    }
}

TEST(Separate, TheSimulatedProbeAtEveryLoadAndOrientation) {
    // Captures as a run on the simulated amplifier takes them, without noise: zeroed at no load (the
    // gauges' offsets), then each load's plateau captured at the four orientations in the order an
    // operator turns the probe. Whatever the pair, the machine bending is the frame's misalignment in
    // the machine's coordinates and the probe's its own, as probe_model.h states them.
    const auto raw = [](double axial, int orientation) {
        const std::array<double, 8> f = probe_model::frame_gauges(axial, orientation);
        ChannelMap frame;
        // The model's array counts from 0 and the channels from 1, so its first four values land
        // on plane A's channels and the last four on plane B's.
        for (std::size_t i = 0; i < f.size(); ++i)
            frame[static_cast<int>(i) + 1] = f[i];
        return frame;
    };
    // The model's bending grows in proportion to the axial strain, so at zero strain just the
    // gauge offsets remain. They belong to the gauges and not to the pose, so one zero taken at 0°
    // serves all four orientations.
    const ChannelMap zero = raw(0.0, 0);
    std::vector<Capture> captures;
    int number = 0;
    // Level 0 is left out; the three levels after it give 3 * 4 = 12 captures.
    for (std::size_t level = 1; level < probe_model::LOAD_LEVELS.size(); ++level) {
        const double axial = probe_model::LOAD_LEVELS[level];
        // This order fixes the numbers within a load: first and second are the 0/180 pair, third
        // and fourth the 90/270 pair. The expected capture numbers below rely on it.
        for (const int orientation : {0, 180, 90, 270}) {
            FrameAverager averager;
            // The frame is zeroed before it is averaged; make_capture gets the zero as well, but
            // the frame must already be free of the offsets here.
            add_frame(averager, minus_zero(raw(axial, orientation), zero));
            Capture capture = make_capture(averager, zero, test_settings());
            capture.number = ++number;
            capture.label = {std::to_string(static_cast<int>(axial)) + " µε", orientation};
            captures.push_back(capture);
        }
    }
    const std::vector<Separation> rows = separate(captures, test_settings());
    ASSERT_EQ(rows.size(), 3U * 2U * 2U);

    // Plane A's frame bends 3.5 % (28 at 800, small table: "Class 3"), plane B's 5 % (40 at 800).
    const std::array<std::array<const char*, 2>, 3> classes{
        {{"Class 3", "Class 10"}, {"Class 10", "Class 10"}, {"Class 10", "Class 10"}}};
    // Counts on through all three nested loops, which must therefore run in the order separate
    // returns its rows: load, plane, pair.
    std::size_t i = 0;
    for (std::size_t level = 1; level < probe_model::LOAD_LEVELS.size(); ++level) {
        const double axial = probe_model::LOAD_LEVELS[level];
        for (std::size_t plane = 0; plane < 2; ++plane) {
            const probe_model::Plane& p = probe_model::PLANES[plane];
            // At orientation 0 the gauge axes coincide with the machine's, so this is the frame's
            // vector in machine coordinates, which both pairs must find.
            const probe_model::Bending frame = probe_model::frame_bending(p, axial, 0);
            const probe_model::Bending probe = probe_model::probe_bending(p, axial);
            for (const OrientationPair pair : {P0, P90}) {
                const Separation& s = rows[i++];
                SCOPED_TRACE(s.load + " plane " + s.plane + " " + pair_name(s.pair));
                EXPECT_EQ(s.load, std::to_string(static_cast<int>(axial)) + " µε");
                EXPECT_EQ(s.plane, plane == 0 ? "A" : "B");
                EXPECT_EQ(s.pair, pair);
                EXPECT_EQ(s.missing, "");
                // Four captures were taken per load: at level 2 the base is 4, so 0/180 used
                // captures 5 and 6, and 90/270 used 7 and 8.
                const int base = static_cast<int>(level - 1) * 4;
                EXPECT_EQ(s.first_capture, base + (pair == P0 ? 1 : 3));
                EXPECT_EQ(s.second_capture, base + (pair == P0 ? 2 : 4));
                expect_same(s.axial_mean, axial, "axial_mean");
                // The model may state angles up to 360°, the results run from -180° to 180°: a
                // model angle of 270° is expected as -90°.
                const double frame_deg = p.frame_deg > 180 ? p.frame_deg - 360 : p.frame_deg;
                const double probe_deg = p.probe_deg > 180 ? p.probe_deg - 360 : p.probe_deg;
                expect_vector(s.machine,
                              {frame.x, frame.y, p.frame_gain * axial, frame_deg, 100 * p.frame_gain},
                              "machine");
                expect_vector(s.specimen,
                              {probe.x, probe.y, p.probe_gain * axial, probe_deg, 100 * p.probe_gain},
                              "specimen");
                EXPECT_EQ(s.machine_class, classes[level - 1][plane]);
            }
        }
    }
}

// ---------------------------------------------------------------------------------------------------
// judge_bending

/// The test settings with a third percent class, so the two tables differ in size.
Settings three_percent_classes() {
    Settings s = test_settings();
    // Appended last, which keeps the limits rising (3, 10, 20) and gives the new class rank 2. The
    // percent table now has three rows and the small-strain table two, so "out of class" has rank
    // 3 in one and rank 2 in the other.
    s.ALIGNMENT_CLASSES_AXIAL_BIG.push_back({"Class 20", 20.0, {200, 100, 0}});
    return s;
}

struct JudgeCase {
    const char* name;
    double eps_ax;
    double mag;
    double percent;
    ClassJudgement expected;
};

// An axial strain below 1000 is judged by magnitude, any other by percent, and a limit itself
// still belongs to its class. At 1000 with magnitude 500 and 3 %, the result is "Class 3", and the
// 500 plays no part. The axial strain is compared with its sign, so -5000 counts as below 1000 and
// is judged by magnitude. A NaN measure is within no limit and ends up out of class.
TEST(JudgeBending, TheRowOfTheTableTheAxialStrainSelects) {
    // {class_name, rank, out_of_class, percent_table, measure, eps_ax}; magnitude and percent are given
    // apart so that which of them is judged shows.
    const std::vector<JudgeCase> cases{
        {"999.999: magnitude, first row", 999.999, 25, 50, {"Class 3", 0, false, false, 25, 999.999}},
        {"999.999: magnitude on the limit", 999.999, 30, 50, {"Class 3", 0, false, false, 30, 999.999}},
        {"999.999: magnitude, second row",
         999.999,
         30.001,
         1,
         {"Class 10", 1, false, false, 30.001, 999.999}},
        {"999.999: magnitude out of class",
         999.999,
         100.5,
         1,
         {"out of class", 2, true, false, 100.5, 999.999}},
        {"1000: percent, out of class", 1000, 25, 50, {"out of class", 3, true, true, 50, 1000}},
        {"1000: percent on the limit", 1000, 500, 3, {"Class 3", 0, false, true, 3, 1000}},
        {"1000: percent, third row", 1000, 5, 12, {"Class 20", 2, false, true, 12, 1000}},
        {"compression: magnitude", -5000, 20, 40, {"Class 3", 0, false, false, 20, -5000}},
        {"NaN magnitude", 500, NAN_VALUE, 1, {"out of class", 2, true, false, NAN_VALUE, 500}},
        {"NaN percent", 2000, 1, NAN_VALUE, {"out of class", 3, true, true, NAN_VALUE, 2000}},
        // A NaN axial strain is not below 1000: the percent table, as the live display chooses it.
        {"NaN axial, NaN percent",
         NAN_VALUE,
         10,
         NAN_VALUE,
         {"out of class", 3, true, true, NAN_VALUE, NAN_VALUE}},
        {"NaN axial, finite percent", NAN_VALUE, 10, 1, {"Class 3", 0, false, true, 1, NAN_VALUE}},
    };
    const Settings settings = three_percent_classes();
    for (const JudgeCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ClassJudgement j = judge_bending(c.eps_ax, c.mag, c.percent, settings);
        EXPECT_EQ(j.class_name, c.expected.class_name);
        EXPECT_EQ(j.rank, c.expected.rank);
        EXPECT_EQ(j.out_of_class, c.expected.out_of_class);
        EXPECT_EQ(j.percent_table, c.expected.percent_table);
        // A NaN measure has to be carried into the judgement, not replaced by a number, so that
        // the report can show what was judged.
        expect_same(j.measure, c.expected.measure, "measure");
        expect_same(j.eps_ax, c.expected.eps_ax, "eps_ax");
        // The class is the live display's.
        const double measure = alignment_measure(c.eps_ax, c.mag, c.percent);
        EXPECT_EQ(j.class_name,
                  classify_alignment(measure, c.eps_ax, settings.ALIGNMENT_CLASSES_AXIAL_SMALL,
                                     settings.ALIGNMENT_CLASSES_AXIAL_BIG, settings.ALIGNMENT_OUT_OF_CLASS)
                      .name);
    }
}

// ---------------------------------------------------------------------------------------------------
// verdict_of

/// A plane at `axial` bent by `mag` along the 0° gauge.
std::array<double, 4> bent(double axial, double mag) {
    // The mean is `axial` and the bending (mag, 0), so the judged percent is 100 * mag / |axial|:
    // a mag of 300 at 2000 is 15 %.
    return {axial + mag, axial, axial - mag, axial};
}

struct PlaneJudged {
    double axial;
    double mag;
};

struct CaptureJudged {
    int number;
    PlaneJudged a;
    PlaneJudged b;
};

// `number` and `plane` say where the worst judgement must have been found, which is what the tie
// cases test.
struct CaptureVerdictCase {
    const char* name;
    std::vector<CaptureJudged> captures;
    int number;
    const char* plane;
    ClassJudgement expected;
};

// Captures are searched in order, plane A before B, and a later find replaces the current one just
// when it is strictly worse. Out of class has to be compared before rank: 15 % at 2000 is "Class
// 20" with rank 2, and 150 at 500 is out of class, also with rank 2, yet must win. Between two
// planes out of class the rank must not count: 150 at 500 (rank 2) stands against a later 25 % at
// 2000 (rank 3).
TEST(VerdictOf, TheWorstCaptureAndPlane) {
    // Small table: "Class 3" <= 30, "Class 10" <= 100; percent table: "Class 3" <= 3 %, "Class 10" <= 10 %,
    // "Class 20" <= 20 %.
    const std::vector<CaptureVerdictCase> cases{
        {"the lower row is worse; on a tie the first found stands",
         {{1, {500, 10}, {500, 50}}, {2, {2000, 100}, {500, 20}}},
         1,
         "B",
         {"Class 10", 1, false, false, 50, 500}},
        {"a lower row of the other table",
         {{1, {500, 50}, {500, 10}}, {2, {500, 10}, {2000, 300}}},
         2,
         "B",
         {"Class 20", 2, false, true, 15, 2000}},
        {"out of class is worse than any row, whatever its rank",
         {{1, {2000, 300}, {500, 150}}, {2, {2000, 390}, {500, 0}}},
         1,
         "B",
         {"out of class", 2, true, false, 150, 500}},
        {"out of class stands before any row found later",
         {{1, {500, 150}, {2000, 300}}},
         1,
         "A",
         {"out of class", 2, true, false, 150, 500}},
        {"two out of class tie: the first found stands",
         {{3, {500, 10}, {500, 150}}, {4, {2000, 500}, {500, 10}}},
         3,
         "B",
         {"out of class", 2, true, false, 150, 500}},
        {"a NaN plane is out of class",
         {{1, {500, 10}, {NAN_VALUE, 10}}},
         1,
         "B",
         {"out of class", 3, true, true, NAN_VALUE, NAN_VALUE}},
        {"all in the first row: the first capture's plane A",
         {{1, {500, 10}, {500, 5}}, {2, {2000, 20}, {500, 30}}},
         1,
         "A",
         {"Class 3", 0, false, false, 10, 500}},
    };
    const Settings settings = three_percent_classes();
    for (const CaptureVerdictCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Capture> captures;
        for (const CaptureJudged& cj : c.captures)
            captures.push_back(capture_of(cj.number, "10 kN", 0, bent(cj.a.axial, cj.a.mag),
                                          bent(cj.b.axial, cj.b.mag), settings));
        // No separations are passed, so the machine part must stay unset even though captures were
        // judged.
        const Verdict v = verdict_of(captures, {}, settings);
        // Has to stop the test when nothing was judged, because the checks below dereference the
        // optional.
        ASSERT_TRUE(v.captures.has_value());
        EXPECT_EQ(v.capture_number, c.number);
        EXPECT_EQ(v.capture_plane, c.plane);
        EXPECT_EQ(v.captures->class_name, c.expected.class_name);
        EXPECT_EQ(v.captures->rank, c.expected.rank);
        EXPECT_EQ(v.captures->out_of_class, c.expected.out_of_class);
        EXPECT_EQ(v.captures->percent_table, c.expected.percent_table);
        expect_same(v.captures->measure, c.expected.measure, "measure");
        expect_same(v.captures->eps_ax, c.expected.eps_ax, "eps_ax");
        EXPECT_FALSE(v.machine.has_value());
    }
}

// Fills the fields a verdict needs: the identity, the missing text, the axial mean and the machine
// bending's length and percent. machine_class stays at its default, so the verdict must judge the
// figures itself and not copy a class from the separation.
Separation judged_separation(const char* load, const char* plane, OrientationPair pair, double axial,
                             double mag, const char* missing = "") {
    Separation s;
    s.load = load;
    s.plane = plane;
    s.pair = pair;
    s.missing = missing;
    s.axial_mean = axial;
    s.machine.mag = mag;
    // Percent of the absolute axial strain, so compression gives a positive percent; a NaN strain
    // gives a NaN percent.
    s.machine.percent = 100 * mag / std::fabs(axial);
    return s;
}

struct MachineVerdictCase {
    const char* name;
    std::vector<Separation> separations;
    const char* load;
    const char* plane;
    OrientationPair pair;
    ClassJudgement expected;
};

// The order of comparison is that of the captures, applied to complete separations. In the first
// case 40 at 500 and 100 at 2000 (5 %) are both "Class 10", so the earlier one stands. In the last
// case, 200 at 500 would be out of class, but its missing text is not empty. That text alone must
// exclude it, since its figures are finite.
TEST(VerdictOf, TheWorstMachineBendingOfTheCompleteSeparations) {
    const std::vector<MachineVerdictCase> cases{
        {"the lower row is worse; on a tie the first found stands",
         {judged_separation("10 kN", "A", P0, 500, 10), judged_separation("10 kN", "B", P0, 500, 40),
          judged_separation("20 kN", "A", P0, 2000, 100), judged_separation("20 kN", "B", P90, 2000, 150)},
         "10 kN",
         "B",
         P0,
         {"Class 10", 1, false, false, 40, 500}},
        {"a lower row of the other table",
         {judged_separation("10 kN", "A", P0, 500, 40), judged_separation("20 kN", "B", P90, 2000, 300)},
         "20 kN",
         "B",
         P90,
         {"Class 20", 2, false, true, 15, 2000}},
        {"out of class is worst; two of them tie",
         {judged_separation("20 kN", "A", P0, 2000, 390), judged_separation("10 kN", "A", P90, 500, 101),
          judged_separation("20 kN", "B", P0, 2000, 1000)},
         "10 kN",
         "A",
         P90,
         {"out of class", 2, true, false, 101, 500}},
        {"separations missing a capture are not judged",
         {judged_separation("10 kN", "A", P0, NAN_VALUE, NAN_VALUE, "no 180° capture"),
          judged_separation("10 kN", "A", P90, 500, 20),
          judged_separation("20 kN", "B", P0, 500, 200, "no 0° capture")},
         "10 kN",
         "A",
         P90,
         {"Class 3", 0, false, false, 20, 500}},
    };
    const Settings settings = three_percent_classes();
    for (const MachineVerdictCase& c : cases) {
        SCOPED_TRACE(c.name);
        // With no captures given, the capture part stays unset: the two halves of a verdict do not
        // depend on each other.
        const Verdict v = verdict_of({}, c.separations, settings);
        EXPECT_FALSE(v.captures.has_value());
        ASSERT_TRUE(v.machine.has_value());
        EXPECT_EQ(v.machine_load, c.load);
        EXPECT_EQ(v.machine_plane, c.plane);
        EXPECT_EQ(v.machine_pair, c.pair);
        EXPECT_EQ(v.machine->class_name, c.expected.class_name);
        EXPECT_EQ(v.machine->rank, c.expected.rank);
        EXPECT_EQ(v.machine->out_of_class, c.expected.out_of_class);
        EXPECT_EQ(v.machine->percent_table, c.expected.percent_table);
        expect_same(v.machine->measure, c.expected.measure, "measure");
        expect_same(v.machine->eps_ax, c.expected.eps_ax, "eps_ax");
    }
}

// An unset half also leaves its number at 0 and its names empty.
TEST(VerdictOf, NothingWithoutCapturesOrCompleteSeparations) {
    const Verdict none = verdict_of({}, {}, test_settings());
    EXPECT_FALSE(none.captures.has_value());
    EXPECT_EQ(none.capture_number, 0);
    EXPECT_EQ(none.capture_plane, "");
    EXPECT_FALSE(none.machine.has_value());
    EXPECT_EQ(none.machine_load, "");

    // One capture at 0° is enough to judge the bending it shows, but both its separations lack the
    // 180° capture, so there is no machine bending to judge.
    const std::vector<Capture> captures{capture_of({1, "10 kN", 0, FRAME_ONLY, PROBE_ONLY})};
    const Verdict incomplete = verdict_of(captures, separate(captures, test_settings()), test_settings());
    EXPECT_TRUE(incomplete.captures.has_value());
    EXPECT_FALSE(incomplete.machine.has_value());
}

// ---------------------------------------------------------------------------------------------------
// make_report

TEST(MakeReport, EverythingTheReportShows) {
    Settings settings = test_settings();
    // Plane A's readings are written out to give round bending: (100, 100) at 0° and (100, 0) at
    // 180°. Plane B's come from one truth seen at the capture's orientation, so its separation
    // must return exactly that truth.
    const std::vector<Capture> captures{
        capture_of(1, "10 kN", 0, {2100, 2100, 1900, 1900}, gauges_seen(BOTH_B, 0)),
        capture_of(2, "10 kN", 180, {2100, 2000, 1900, 2000}, gauges_seen(BOTH_B, 180)),
        capture_of(3, "20 kN", 0, {520, 500, 500, 500}, gauges_seen(BOTH_B, 0)),
    };
    const RunFacts facts{"0.1.0", "/etc/alignment.yaml", 3, 49.8};
    const RunSubject subject{"Frame 7", "Probe 12", "K. Lee", "", ""};
    // The report carries this zero along without applying it. Channel 1 has an offset of 120, yet
    // the measures expected below are those of the readings as given; subtracting it again would
    // change them.
    const Zero zero{{{1, 120.0}, {5, -60.0}}, 50, "2024-05-02T10:00:00"};

    const RunReport report = make_report("2024-05-02T11:30:15", facts, subject, zero, captures, settings);

    EXPECT_EQ(report.saved_at, "2024-05-02T11:30:15");
    EXPECT_EQ(report.facts.program_version, "0.1.0");
    EXPECT_EQ(report.facts.config_path, "/etc/alignment.yaml");
    EXPECT_EQ(report.facts.com_port, 3);
    EXPECT_EQ(report.facts.data_rate_hz, 49.8);
    EXPECT_EQ(report.subject.machine, "Frame 7");
    EXPECT_EQ(report.subject.specimen, "Probe 12");
    EXPECT_EQ(report.subject.operator_name, "K. Lee");
    ASSERT_TRUE(report.zero.has_value());
    EXPECT_EQ(report.zero->offsets, zero.offsets);
    EXPECT_EQ(report.zero->taken_at, zero.taken_at);

    // The class tables are copied into the report so that it shows the limits its judgements were
    // made with.
    ASSERT_EQ(report.classes_axial_small.size(), 2U);
    EXPECT_EQ(report.classes_axial_small[1].name, "Class 10");
    EXPECT_EQ(report.classes_axial_small[1].limit, 100.0);
    ASSERT_EQ(report.classes_axial_big.size(), 2U);
    EXPECT_EQ(report.classes_axial_big[0].limit, 3.0);
    EXPECT_EQ(report.out_of_class.name, "out of class");
    EXPECT_EQ(report.out_of_class.color, (RgbColor{220, 0, 0}));

    ASSERT_EQ(report.captures.size(), 3U);
    EXPECT_EQ(report.captures[0].number, 1);
    EXPECT_EQ(report.captures[2].label.load, "20 kN");
    EXPECT_NEAR(report.captures[0].a.measures.vector_mag, 100 * SQRT2, 1e-9);
    EXPECT_NEAR(report.captures[0].a.measures.gauge_max, 100, 1e-9);
    EXPECT_NEAR(report.captures[0].a.measures.gauge_max_percent, 5, 1e-9);
    EXPECT_NEAR(report.captures[1].a.measures.vector_mag, 100, 1e-9);
    EXPECT_NEAR(report.captures[2].a.measures.gauge_max, 15, 1e-9);
    // Capture 1 was taken at 0°, so the frame's (-30, 40) is seen unturned and adds directly to
    // the probe's (12, 5).
    EXPECT_NEAR(report.captures[0].b.measures.vector_mag, std::hypot(-30 + 12, 40 + 5), 1e-9);
    // Exact equality again: the measures stored with a capture must be the very numbers of its
    // live result, in both planes.
    for (const Capture& c : report.captures) {
        EXPECT_EQ(c.a.measures.vector_mag, c.a.result.eps_b_mag);
        EXPECT_EQ(c.b.measures.vector_percent, c.b.result.percent_bending);
    }

    // 10 kN complete, 20 kN without its 180° capture.
    ASSERT_EQ(report.separations.size(), 4U);
    // The indices follow the order of separate: 0 and 1 are planes A and B at 10 kN, 2 and 3 the
    // same at 20 kN. With no 90° or 270° capture there are no 90/270 rows.
    EXPECT_EQ(report.separations[0].missing, "");
    EXPECT_NEAR(report.separations[0].machine.x, 0, 1e-9);  // (100 - 100) / 2
    EXPECT_NEAR(report.separations[0].machine.y, 50, 1e-9); // (100 - 0) / 2
    // Half the sum of the two bendings: (100 + 100) / 2 along x and (100 + 0) / 2 along y.
    EXPECT_NEAR(report.separations[0].specimen.x, 100, 1e-9);
    EXPECT_NEAR(report.separations[0].specimen.y, 50, 1e-9);
    expect_vector(report.separations[1].machine, BOTH_B_MACHINE, "plane B machine");
    expect_vector(report.separations[1].specimen, BOTH_B_SPECIMEN, "plane B specimen");
    EXPECT_EQ(report.separations[2].missing, "no 180° capture");
    EXPECT_EQ(report.separations[3].load, "20 kN");

    // Worst capture: plane A of capture 1 (7.07 % at 2000, "Class 10"); plane B of capture 1, (-18, 45)
    // = 48.47 at 800, is "Class 10" too but found later, and nothing is worse.
    ASSERT_TRUE(report.verdict.captures.has_value());
    EXPECT_EQ(report.verdict.captures->class_name, "Class 10");
    EXPECT_EQ(report.verdict.capture_number, 1);
    EXPECT_EQ(report.verdict.capture_plane, "A");
    // Worst machine: plane B at 10 kN, 50 at 800 -> "Class 10"; plane A's is 50 at 2000, 2.5 %.
    ASSERT_TRUE(report.verdict.machine.has_value());
    // The two verdicts name different planes because a capture shows frame and probe bending
    // together. Much of plane A's bending is the probe's own (100, 50), which drops out of the
    // machine's part.
    EXPECT_EQ(report.verdict.machine->class_name, "Class 10");
    EXPECT_EQ(report.verdict.machine_load, "10 kN");
    EXPECT_EQ(report.verdict.machine_plane, "B");
    EXPECT_EQ(report.verdict.machine_pair, P0);
}

} // namespace
