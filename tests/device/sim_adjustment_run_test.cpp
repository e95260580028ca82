// The alignment adjustment on the simulated amplifier, through the run as the dialog drives it: the
// frames read as the window reads them and handed to the run, a zero at no load, the probe's own
// bending from verification captures at 0° and 180°, then the adjustment's captures, trial moves and
// advice, the advice carried out on the simulated fixture as its text gives it.

#include "adjustment_run.h"
#include "frame_reading.h"
#include "load_train.h"
#include "sim_library.h"
#include "temp_dir.h"
#include "test_settings.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr int PORT = 3;
constexpr double RATE_HZ = 100.0;
constexpr double CAPTURE_S = 5.0;
constexpr long long CAPTURE_MS = 5000;
constexpr double LOAD = 1600.0;
constexpr int FRAMES_PER_READ = 1000;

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

Settings sim_settings(bool with_fixture) {
    Settings s = test_settings();
    s.COM_PORT = PORT;
    if (with_fixture)
        s.ADJUSTMENT = measured_fixture();
    return s;
}

class SimAdjustmentRun : public ::testing::TestWithParam<bool> {
protected:
    static SimLibrary& sim() {
        static SimLibrary loaded = SimLibrary::load(SIM_LIBRARY_FILE);
        return loaded;
    }

    void SetUp() override {
        sim().reset();
        const Gsv86Api& api = sim().api();
        ASSERT_EQ(api.GSV86actExt(PORT), 0);
        ASSERT_EQ(api.GSV86setFrequency(PORT, RATE_HZ), 0);
        ASSERT_EQ(api.GSV86startTX(PORT), 0);
        ASSERT_EQ(sim().hold_load(0.0), 0);
        ASSERT_FALSE(run.start_zero(tick(), CAPTURE_MS).refused);
        ASSERT_FALSE(average().refused);
        ASSERT_EQ(sim().hold_load(LOAD), 0);
        for (const int orientation : {0, 180}) {
            ASSERT_EQ(sim().set_orientation(orientation), 0);
            ASSERT_FALSE(run.start_capture({"1600", orientation}, tick(), CAPTURE_MS).refused);
            ASSERT_FALSE(average().refused);
        }
        ASSERT_EQ(sim().set_orientation(0), 0);
        ASSERT_TRUE(adjustment.probe_own().found);
    }
    void TearDown() override { sim().reset(); }

    RunClock tick(long long ms = 0) {
        now_ms += ms;
        return {now_ms, "2026-12-16T12:00:00"};
    }

    // The capture time passes on the amplifier; its frames are read as the window reads them and the
    // run averages every one.
    RunOutcome average() {
        const std::vector<int> channels = run.settings().CHANNELS;
        (void)read_newest_frame(sim().api(), PORT, channels, FRAMES_PER_READ); // what came before
        EXPECT_EQ(sim().advance_clock(CAPTURE_S), 0);
        (void)read_newest_frame(sim().api(), PORT, channels, FRAMES_PER_READ,
                                [this](const ChannelValues& frame) { run.frame_read(frame); });
        const RunClock end = tick(CAPTURE_MS);
        return adjustment.averaging_ended(run.finish_if_due(end).value_or(RunOutcome{true, "not ended"}),
                                          end);
    }
    void capture_baseline() {
        ASSERT_FALSE(adjustment.start_baseline(tick(), CAPTURE_MS).refused);
        const RunOutcome outcome = average();
        ASSERT_FALSE(outcome.refused) << outcome.message;
    }
    void capture_after_move() {
        ASSERT_FALSE(adjustment.start_after_move(tick(), CAPTURE_MS).refused);
        const RunOutcome outcome = average();
        ASSERT_FALSE(outcome.refused) << outcome.message;
    }
    // The operator turns an adjuster and, for a trial, tells the adjustment as typed.
    void trial(Adjuster adjuster, const char* amount, const char* toward_deg) {
        ASSERT_EQ(sim().adjust(adjuster == Adjuster::concentricity ? MEGSV86SIM_CONCENTRICITY
                                                                   : MEGSV86SIM_ANGULARITY,
                               std::stod(amount), std::stod(toward_deg)),
                  0);
        const RunOutcome outcome = adjustment.trial_move_done(adjuster, amount, toward_deg, tick());
        ASSERT_FALSE(outcome.refused) << outcome.message;
        capture_after_move();
    }
    void follow_advice() {
        const std::optional<Advice>& advice = adjustment.advice().advice;
        ASSERT_TRUE(advice.has_value()) << adjustment.advice().text;
        const PolarForm c =
            polar_form(move_as_shown(adjustment.units().concentricity, advice->moves.concentricity));
        const PolarForm a =
            polar_form(move_as_shown(adjustment.units().angularity, advice->moves.angularity));
        ASSERT_EQ(sim().adjust(MEGSV86SIM_CONCENTRICITY, c.magnitude, c.toward_deg), 0);
        ASSERT_EQ(sim().adjust(MEGSV86SIM_ANGULARITY, a.magnitude, a.toward_deg), 0);
        capture_after_move();
    }
    PlanePair latest() const { return adjustment.latest_capture().value().machine; }

    TempDir work;
    VerificationRun run{sim_settings(GetParam()), work.path()};
    AdjustmentRun adjustment{run};
    long long now_ms = 1000;
};

// With and without the fixture's dimensions: the learned advice needs none.
TEST_P(SimAdjustmentRun, TwoTrialMovesAndAtMostTwoCorrectionsAlignTheFrame) {
    capture_baseline();
    // As found: a misalignment a lab would fail on.
    EXPECT_GT(std::abs(latest().b), 0.03 * LOAD);
    trial(Adjuster::concentricity, "0.1", "0");
    trial(Adjuster::angularity, "0.05", "90");
    ASSERT_EQ(adjustment.advice().advice.value_or(Advice{}).basis, AdviceBasis::learned)
        << adjustment.advice().text;

    const double limit = 0.01 * LOAD;
    int corrections = 0;
    for (; corrections < 2; ++corrections) {
        if (std::abs(latest().a) < limit && std::abs(latest().b) < limit)
            break;
        follow_advice();
    }
    EXPECT_LT(std::abs(latest().a), limit) << "after " << corrections << " corrections";
    EXPECT_LT(std::abs(latest().b), limit) << "after " << corrections << " corrections";
    EXPECT_GE(corrections, 1);
}

INSTANTIATE_TEST_SUITE_P(Fixture, SimAdjustmentRun, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "configured" : "absent"; });

class SimModelAdvice : public SimAdjustmentRun {};

TEST_P(SimModelAdvice, RemovesAtLeastSeventyPercentInOneMove) {
    capture_baseline();
    const PlanePair before = latest();
    ASSERT_EQ(adjustment.advice().advice.value_or(Advice{AdviceBasis::learned, {}, {}}).basis,
              AdviceBasis::model)
        << adjustment.advice().text;
    follow_advice();
    const PlanePair after = latest();
    RecordProperty("advice", adjustment.advice().text);
    EXPECT_LT(std::abs(after.a), 0.3 * std::abs(before.a));
    EXPECT_LT(std::abs(after.b), 0.3 * std::abs(before.b));
}

INSTANTIATE_TEST_SUITE_P(Fixture, SimModelAdvice, ::testing::Values(true),
                         [](const auto&) { return "configured"; });

} // namespace
