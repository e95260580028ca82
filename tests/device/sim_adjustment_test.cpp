// An adjustment on the simulated amplifier, from its misalignment as found, through the adjustment
// library as the dialog will use it: captures averaged over the gauges' noise, the probe's own bending
// taken out by a 0°/180° pair, the advice carried out as its text gives it.

#include "advice.h"
#include "axial_bending.h"
#include "fixture_moves.h"
#include "learned_response.h"
#include "load_train.h"
#include "sc_components.h"
#include "sim_library.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace {

constexpr int PORT = 3;
// A capture as a verification run takes it: 5 s at 100 Hz, 500 frames.
constexpr double RATE_HZ = 100.0;
constexpr double CAPTURE_S = 5.0;
constexpr double LOAD = 1600.0;

// The fixture as a lab measures it: the simulated machine's dimensions, without its grips' compliance.
AdjustmentFixture measured_fixture() {
    AdjustmentFixture f;
    f.free_length_mm = load_train::FREE_LENGTH_MM;
    f.plane_a_height_mm = load_train::PLANE_HEIGHTS_MM[0];
    f.plane_b_height_mm = load_train::PLANE_HEIGHTS_MM[1];
    f.gauge_radius_mm = load_train::GAUGE_RADIUS_MM;
    f.pivot_height_mm = load_train::PIVOT_HEIGHT_MM;
    f.strain_per_unit = 1e-6;
    return f;
}

class SimAdjustment : public ::testing::Test {
protected:
    static SimLibrary& sim() {
        static SimLibrary loaded = SimLibrary::load(SIM_LIBRARY_FILE);
        return loaded;
    }

    // Zero at no load, then the probe's own bending from captures at 0° and 180° at the load.
    void SetUp() override {
        sim().reset();
        const Gsv86Api& api = sim().api();
        ASSERT_EQ(api.GSV86actExt(PORT), 0);
        ASSERT_EQ(api.GSV86setFrequency(PORT, RATE_HZ), 0);
        ASSERT_EQ(api.GSV86startTX(PORT), 0);
        ASSERT_EQ(sim().hold_load(0.0), 0);
        zero_ = frames();
        ASSERT_EQ(sim().hold_load(LOAD), 0);
        const PlanePair at_0 = shown();
        ASSERT_EQ(sim().set_orientation(180), 0);
        const PlanePair at_180 = shown();
        ASSERT_EQ(sim().set_orientation(0), 0);
        probe_ = {(at_0.a + at_180.a) / 2.0, (at_0.b + at_180.b) / 2.0};
    }
    void TearDown() override { sim().reset(); }

    FrameStats frames() const {
        (void)read_frame_stats(sim().api(), PORT);
        EXPECT_EQ(sim().advance_clock(CAPTURE_S), 0);
        const FrameStats s = read_frame_stats(sim().api(), PORT);
        EXPECT_GT(s.frames, 400);
        return s;
    }

    // Each plane's zeroed bending as the display shows it.
    PlanePair shown(FrameStats* kept = nullptr) const {
        const FrameStats s = frames();
        if (kept != nullptr)
            *kept = s;
        std::array<Planar, 2> b{};
        for (std::size_t p = 0; p < 2; ++p) {
            const auto e = [&](std::size_t g) { return s.mean[p * 4 + g] - zero_.mean[p * 4 + g]; };
            const BendingResult r = axial_bending(e(0), e(1), e(2), e(3));
            b[p] = {r.eps_bx, r.eps_by};
        }
        return {b[0], b[1]};
    }

    // A capture of the machine's bending: the display's less the probe's own, with the readings' scatter.
    BendingCapture capture() const {
        FrameStats s;
        const PlanePair b = shown(&s);
        return {b - probe_, bending_scatter(s.sd[0], s.sd[1], s.sd[2], s.sd[3]),
                bending_scatter(s.sd[4], s.sd[5], s.sd[6], s.sd[7])};
    }

    // The operator turns the adjusters by the moves as read (mm and degrees).
    static void carry_out(const AdjusterMoves& moves) {
        const PolarForm c = polar_form(moves.concentricity);
        const PolarForm a = polar_form(moves.angularity);
        ASSERT_EQ(sim().adjust(MEGSV86SIM_CONCENTRICITY, c.magnitude, c.toward_deg), 0);
        ASSERT_EQ(sim().adjust(MEGSV86SIM_ANGULARITY, a.magnitude, a.toward_deg), 0);
    }

    FrameStats zero_;
    PlanePair probe_;
};

TEST_F(SimAdjustment, ModelAdviceAloneRemovesMostOfTheBendingInOneMove) {
    const AdjustmentFixture fixture = measured_fixture();
    const AdjusterUnits units = adjuster_units(fixture);
    const BendingCapture before = capture();
    // As found: plane A 3.5 %, plane B 5 % of the axial strain, a lab would fail it.
    EXPECT_NEAR(vector_figures(before.machine_bending.a, LOAD).percent, 3.5, 0.1);
    EXPECT_NEAR(vector_figures(before.machine_bending.b, LOAD).percent, 5.0, 0.1);

    const auto advice = advise(model_response(fixture), AdviceBasis::model, before.machine_bending, units);
    ASSERT_TRUE(advice.has_value());
    carry_out({move_as_shown(units.concentricity, advice->moves.concentricity),
               move_as_shown(units.angularity, advice->moves.angularity)});
    const BendingCapture after = capture();
    RecordProperty("advice", advice_text(*advice, units));
    EXPECT_LT(std::abs(after.machine_bending.a), 0.3 * std::abs(before.machine_bending.a));
    EXPECT_LT(std::abs(after.machine_bending.b), 0.3 * std::abs(before.machine_bending.b));
}

TEST_F(SimAdjustment, TwoTrialMovesAndAtMostTwoCorrectionsAlignTheFrame) {
    const AdjusterUnits units = adjuster_units(std::nullopt); // mm and degrees, no fixture needed
    AdjustmentHistory history{capture(), {}};
    const auto step = [&](AdjusterMoves moves, bool trial) {
        carry_out(moves);
        history.steps.push_back({moves, trial, capture()});
    };
    step({toward(0.1, 0.0), {}}, true);
    step({{}, toward(0.05, 90.0)}, true);

    const double limit = 0.01 * LOAD; // 1 % of the axial strain
    int corrections = 0;
    for (; corrections < 2; ++corrections) {
        const PlanePair now = history.steps.back().after.machine_bending;
        if (std::abs(now.a) < limit && std::abs(now.b) < limit)
            break;
        const LearnedResponse learned = learn_response(history);
        ASSERT_EQ(learned.state, LearningState::learned) << learned.message;
        const auto advice = advise(learned.response, AdviceBasis::learned, now, units);
        ASSERT_TRUE(advice.has_value());
        step({move_as_shown(units.concentricity, advice->moves.concentricity),
              move_as_shown(units.angularity, advice->moves.angularity)},
             false);
    }
    const PlanePair left = history.steps.back().after.machine_bending;
    EXPECT_LT(std::abs(left.a), limit) << "after " << corrections << " corrections";
    EXPECT_LT(std::abs(left.b), limit) << "after " << corrections << " corrections";
    EXPECT_GE(corrections, 1);
}

} // namespace
