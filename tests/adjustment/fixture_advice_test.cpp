// The fixture's adjusters and the advice in words: the model's advice, carried out on a probe whose
// upper grip the test shifts and tilts about the fixture's pivot itself, leaves it straight; the texts.

#include "advice.h"
#include "fixture_moves.h"
#include "probe_in_grips.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {
using probe_in_grips::RAD_PER_DEG;
using probe_in_grips::RigidGrips;

// Geometry shared by the simulated grip and the fixture given to the model; if the two differed,
// the advice would be worked out for another probe. The planes at 70 and 130 lie symmetrically
// about mid-length, 100.
constexpr double L = 200.0;
constexpr double ZA = 70.0;
constexpr double ZB = 130.0;
constexpr double C = 6.35;

// The upper grip as a rigid body: a concentricity move shifts it; an angularity move turns it about the
// pivot `pivot_mm` above its face, which swings the face sideways by -pivot sin(angle).
struct UpperGrip {
    // Present misalignment as complex numbers, real part toward 0° and imaginary part toward 90°.
    // Moves add to it, so a grip that has been moved no longer holds its starting state.
    Planar offset_mm;
    Planar tilt_rad;
    double pivot_mm;

    void shift(Planar mm) { offset_mm += mm; }
    // The size of `rad` is the angle and its argument the direction of the tilt. Nothing here
    // reads the present offset or tilt, so shifts and turns may come in either order.
    void turn(Planar rad) {
        const double angle = std::abs(rad);
        // Without this return a zero move would divide zero by zero below and put NaN into both
        // offset and tilt.
        if (angle == 0.0)
            return;
        const Planar direction = rad / angle;
        // The face swings against the tilt: with the pivot 50 mm up, a turn of 0.01 rad toward 0°
        // moves it about 0.5 mm toward 180°. With the pivot at the face this term is zero.
        offset_mm += -pivot_mm * std::sin(angle) * direction;
        tilt_rad += std::tan(angle) * direction;
    }
    // Computed afresh from the present offset and tilt, so it reflects the moves made so far.
    [[nodiscard]] PlanePair bending() const { return RigidGrips{L, C, offset_mm, tilt_rad}.bending(ZA, ZB); }
};

// Only the pivot and the two adjusters vary between cases; the lengths are the constants that
// UpperGrip uses too.
AdjustmentFixture fixture(double pivot, AdjusterSetup concentricity, AdjusterSetup angularity) {
    AdjustmentFixture f;
    f.free_length_mm = L;
    f.plane_a_height_mm = ZA;
    f.plane_b_height_mm = ZB;
    f.gauge_radius_mm = C;
    f.pivot_height_mm = pivot;
    f.strain_per_unit = 1e-6;
    f.concentricity = concentricity;
    f.angularity = angularity;
    return f;
}

// With an empty screw list the advice is worded as an amount and a direction; with screws it is
// worded as turns of named screws. Each screw is given with its direction in degrees.
const AdjusterSetup MM{AdjusterUnit::millimetre, 0.0, 0.0, {}};
const AdjusterSetup DEGREES{AdjusterUnit::degree, 0.0, 0.0, {}};
const AdjusterSetup PUSH_SCREWS{
    AdjusterUnit::turn, 0.5, 0.0, {{"C1", 0}, {"C2", 90}, {"C3", 180}, {"C4", 270}}};
const AdjusterSetup TILT_SCREWS{AdjusterUnit::turn, 0.25, 60.0, {{"T1", 0}, {"T2", 120}, {"T3", 240}}};

struct FixtureCase {
    const char* name;
    double pivot;
    AdjusterSetup concentricity;
    AdjusterSetup angularity;
};

// GoogleTest finds this overload by argument type and prints the case name in failure messages
// instead of the bytes of the struct.
void PrintTo(const FixtureCase& c, std::ostream* os) {
    *os << c.name;
}

class ModelAdvice : public testing::TestWithParam<FixtureCase> {};

TEST_P(ModelAdvice, CarriedOutStraightensARigidLoadTrain) {
    const FixtureCase& c = GetParam();
    const AdjustmentFixture f = fixture(c.pivot, c.concentricity, c.angularity);
    // Offset and tilt are both nonzero and point different ways, so neither adjuster alone could
    // straighten the probe.
    UpperGrip grip{{0.06, -0.03}, {-1e-4, 2.5e-4}, c.pivot};
    // Taken before the grip is moved: it is both the input to the advice and the scale for the
    // bending left over.
    const PlanePair before = grip.bending();
    const auto advice = advise(model_response(f), AdviceBasis::model, before, adjuster_units(f));
    ASSERT_TRUE(advice.has_value());
    // Advice is in the adjuster's own unit, turns for a screw, while the grip takes millimetres
    // and radians; hence the conversion factor on each move.
    grip.shift(advice->moves.concentricity * offset_mm_per_unit(f.concentricity));
    grip.turn(advice->moves.angularity * tilt_rad_per_unit(f.angularity));
    // Only the small-angle approximation of the turn about the pivot is left.
    EXPECT_LT(pair_norm(grip.bending()), 1e-6 * pair_norm(before)) << pair_norm(before);
}

// The pivot at the face keeps tilt and offset apart; the raised pivots make each tilt shift the
// grip as well, which the concentricity move must make up for. The last case adds conversion from
// screw turns.
INSTANTIATE_TEST_SUITE_P(Fixtures, ModelAdvice,
                         testing::Values(FixtureCase{"MmAndDegreesPivotAtTheFace", 0.0, MM, DEGREES},
                                         FixtureCase{"MmAndDegreesPivotAbove", 50.0, MM, DEGREES},
                                         FixtureCase{"Screws", 80.0, PUSH_SCREWS, TILT_SCREWS}),
                         [](const testing::TestParamInfo<FixtureCase>& info) {
                             // The name becomes part of the test's name, so it must be unique in
                             // the table and hold no spaces or punctuation.
                             return std::string(info.param.name);
                         });

// `move` is a vector in turns, and `turns` lists the expected screws in order. An empty list means
// that no screw is to be turned.
struct ScrewCase {
    const char* name;
    AdjusterSetup setup;
    Planar move;
    std::vector<std::pair<std::string, double>> turns;
};

void PrintTo(const ScrewCase& c, std::ostream* os) {
    *os << c.name;
}

class ScrewTurns : public testing::TestWithParam<ScrewCase> {};

TEST_P(ScrewTurns, SplitOntoTheEnclosingScrews) {
    const std::vector<ScrewTurn> got = screw_turns(GetParam().setup, GetParam().move);
    // Must stop the test on a mismatch, because the loop indexes both lists by the same `i`.
    ASSERT_EQ(got.size(), GetParam().turns.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        // Order counts: a move toward 300° lists C4 at 270° before C1 at 0°, going
        // counter-clockwise across zero.
        EXPECT_EQ(got[i].name, GetParam().turns[i].first);
        EXPECT_NEAR(got[i].turns, GetParam().turns[i].second, 1e-12);
    }
}

// The turns, taken as vectors along their screws, add up to the move. One turn toward 30° is cos
// 30° = 0.866 on C1 and sin 30° = 0.5 on C2. A screw with no share is left out, as in
// AlongOneScrew. Screws at 0° and 180° can't produce a move toward 90°, so that result is empty.
INSTANTIATE_TEST_SUITE_P(
    Table, ScrewTurns,
    testing::Values(
        ScrewCase{"Between0And90",
                  PUSH_SCREWS,
                  std::polar(1.0, 30 * RAD_PER_DEG),
                  {{"C1", 0.8660254037844387}, {"C2", 0.5}}},
        ScrewCase{"AcrossZero",
                  PUSH_SCREWS,
                  std::polar(1.0, 300 * RAD_PER_DEG),
                  {{"C4", 0.8660254037844387}, {"C1", 0.5}}},
        ScrewCase{"AlongOneScrew", TILT_SCREWS, std::polar(2.0, 240 * RAD_PER_DEG), {{"T3", 2.0}}},
        // 60°, halfway between T1 (0°) and T2 (120°): a whole turn of each.
        ScrewCase{"ThreeScrews", TILT_SCREWS, std::polar(1.0, 60 * RAD_PER_DEG), {{"T1", 1.0}, {"T2", 1.0}}},
        ScrewCase{"NullMove", TILT_SCREWS, {}, {}},
        ScrewCase{"TwoOppositeScrewsLeaveAGap",
                  AdjusterSetup{AdjusterUnit::turn, 1, 0, {{"E", 0}, {"W", 180}}},
                  std::polar(1.0, 90 * RAD_PER_DEG),
                  {}}),
    [](const testing::TestParamInfo<ScrewCase>& info) { return std::string(info.param.name); });

// A response that moves plane A by the concentricity move and plane B by the angularity move, so the
// advice is the negative of the bending.
const ResponseMatrix DIAGONAL{1.0, 0.0, 0.0, 1.0};

// The two vectors are the moves the advice should contain, in adjuster units, not the bending that
// calls for them.
struct TextCase {
    const char* name;
    AdjusterUnits units;
    Planar concentricity;
    Planar angularity;
    const char* text;
};

void PrintTo(const TextCase& c, std::ostream* os) {
    *os << c.name;
}

class AdviceText : public testing::TestWithParam<TextCase> {};

TEST_P(AdviceText, SaysWhatToMoveAndHowFar) {
    const TextCase& c = GetParam();
    // With the identity response a move changes its plane by its own value, so the bending passed
    // in is the negative of the wanted move. A bending of -0.0424 in plane A gives a 0.0424 mm
    // move, shown as 0.042.
    const auto advice = advise(DIAGONAL, AdviceBasis::model, {-c.concentricity, -c.angularity}, c.units);
    ASSERT_TRUE(advice.has_value());
    EXPECT_EQ(advice_text(*advice, c.units), c.text);
}

// The rows sit at rounding edges: 359.6° rounds to 360 and must read 0°, -90.2° is 269.8° and
// reads 270°, and 0.0004 mm would show as 0.000, so it reads as no move.
INSTANTIATE_TEST_SUITE_P(
    Table, AdviceText,
    testing::Values(TextCase{"MmAndDegrees",
                             {MM, DEGREES},
                             std::polar(0.0424, 75 * RAD_PER_DEG),
                             std::polar(0.013, 150 * RAD_PER_DEG),
                             "Concentricity: move 0.042 mm toward 75°. Angularity: tilt 0.013° toward 150°."},
                    TextCase{"DirectionJustBelow360",
                             {MM, DEGREES},
                             std::polar(0.1, 359.6 * RAD_PER_DEG),
                             std::polar(1.25, -90.2 * RAD_PER_DEG),
                             "Concentricity: move 0.100 mm toward 0°. Angularity: tilt 1.250° toward 270°."},
                    TextCase{"NothingToMove",
                             {MM, DEGREES},
                             std::polar(0.0004, 10 * RAD_PER_DEG),
                             {},
                             "Concentricity: no move. Angularity: no move."},
                    TextCase{"Screws",
                             {PUSH_SCREWS, TILT_SCREWS},
                             std::polar(1.0, 30 * RAD_PER_DEG),
                             std::polar(0.5, 240 * RAD_PER_DEG),
                             "Concentricity: turn screw C1 in by 0.87 turns and screw C2 in by 0.50 turns. "
                             "Angularity: turn screw T3 in by 0.50 turns."}),
    [](const testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

TEST(AdviceText, ExpectedBendingIsThatOfTheMovesAsShown) {
    const AdjusterUnits units{MM, DEGREES};
    const auto advice = advise(DIAGONAL, AdviceBasis::model,
                               {std::polar(-4.24, 75 * RAD_PER_DEG), std::polar(-0.5, 0.0)}, units);
    ASSERT_TRUE(advice.has_value());
    // 4.240 mm is shown exactly; 0.5° as 0.500°: nothing is left.
    EXPECT_LT(pair_norm(advice->expected_after), 1e-12);
    // The expected bending follows from the rounded figures the operator reads, not from the exact
    // solution, so what rounding drops remains as bending.
    const auto rounded = advise(DIAGONAL, AdviceBasis::learned,
                                {std::polar(-1.0004, 75 * RAD_PER_DEG), std::polar(-20.0, 0.0)}, units);
    ASSERT_TRUE(rounded.has_value());
    // Shown as 1.000 mm: 0.0004 left in plane A.
    EXPECT_NEAR(std::abs(rounded->expected_after.a), 0.0004, 1e-9);
    EXPECT_EQ(expected_text(*rounded, 1600.0, 800.0),
              "Expected afterwards: plane A 0.0 (0.00 %), plane B 0.0 (0.00 %).");
    // Filled in by hand to check the wording alone. Plane A: the length of (12, 5) is 13, and 13 /
    // 1600 = 0.81 %. Plane B: 8 / 800 = 1.00 %, positive although the axial value is negative.
    const Advice made_up{AdviceBasis::learned, {}, {{12.0, 5.0}, {0.0, -8.0}}};
    EXPECT_EQ(expected_text(made_up, 1600.0, -800.0),
              "Expected afterwards: plane A 13.0 (0.81 %), plane B 8.0 (1.00 %).");
}

TEST(AdviceText, SingularResponseGivesNoAdvice) {
    // The determinant is 1·4 - 2·2 = 0: both adjusters change plane B by twice what they change
    // plane A, so no pair of moves can cancel an equal bending in both planes.
    EXPECT_FALSE(advise(ResponseMatrix{1.0, 2.0, 2.0, 4.0}, AdviceBasis::learned, {1.0, 1.0}, {MM, DEGREES}));
}

} // namespace
