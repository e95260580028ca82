// The influence matrix learned from trial moves, against frames whose response the test holds: any
// invertible 2×2 complex response, bending = b0 + K · (adjusters' position).

#include "advice.h"
#include "learned_response.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace {

const AdjusterUnits UNITS{AdjusterSetup{AdjusterUnit::millimetre, 0.0, 0.0, {}},
                          AdjusterSetup{AdjusterUnit::degree, 0.0, 0.0, {}}};

// A load train that answers its adjusters linearly, with optional noise on each capture.
struct LinearFrame {
    PlanePair start;
    ResponseMatrix k;
    AdjusterMoves position{};

    [[nodiscard]] PlanePair bending() const {
        return {start.a + k.a_by_concentricity * position.concentricity +
                    k.a_by_angularity * position.angularity,
                start.b + k.b_by_concentricity * position.concentricity +
                    k.b_by_angularity * position.angularity};
    }
};

// The operator's log: captures and moves as the dialog would collect them.
struct Session {
    LinearFrame& frame;
    double scatter = 0.0;
    AdjustmentHistory history{BendingCapture{frame.bending(), scatter, scatter}, {}};

    void move(AdjusterMoves moves, bool trial) {
        frame.position = frame.position + moves;
        history.steps.push_back({moves, trial, BendingCapture{frame.bending(), scatter, scatter}});
    }
};

Planar random_planar(std::mt19937& rng, double scale) {
    std::normal_distribution<double> n(0.0, scale);
    return {n(rng), n(rng)};
}

TEST(LearnedResponse, TwoExactTrialsAndOneCorrectionLeaveNothing) {
    std::mt19937 rng(24);
    std::uniform_real_distribution<double> log_scale(-3.0, 3.0);
    std::uniform_real_distribution<double> degrees(0.0, 360.0);
    int learned = 0;
    for (int run = 0; run < 200; ++run) {
        const double gain = std::pow(10.0, log_scale(rng));
        LinearFrame frame{{random_planar(rng, 50.0), random_planar(rng, 80.0)},
                          {random_planar(rng, gain), random_planar(rng, gain), random_planar(rng, gain),
                           random_planar(rng, gain)}};
        const double start = pair_norm(frame.bending());
        // Each trial changes the bending by 0.1 to 10 times the start, as a trial the operator can see
        // must; a change far smaller would not survive the floating-point sums of the readings.
        std::uniform_real_distribution<double> effect(-1.0, 1.0);
        const double per_c =
            std::hypot(std::abs(frame.k.a_by_concentricity), std::abs(frame.k.b_by_concentricity));
        const double per_a = std::hypot(std::abs(frame.k.a_by_angularity), std::abs(frame.k.b_by_angularity));
        Session session{frame};
        session.move({toward(start * std::pow(10.0, effect(rng)) / per_c, degrees(rng)), {}}, true);
        session.move({{}, toward(start * std::pow(10.0, effect(rng)) / per_a, degrees(rng))}, true);
        const LearnedResponse r = learn_response(session.history);
        // Columns nearly alike are refused; any other invertible response is learned exactly.
        const double likeness = column_likeness(frame.k);
        if (likeness > LearningLimits{}.max_column_likeness) {
            EXPECT_EQ(r.state, LearningState::refused) << "run " << run;
            continue;
        }
        ASSERT_EQ(r.state, LearningState::learned) << "run " << run << ": " << r.message;
        EXPECT_EQ(r.captures_fitted, 3);
        const auto advice = advise(r.response, AdviceBasis::learned, frame.bending(), UNITS);
        ASSERT_TRUE(advice.has_value());
        session.move(advice->moves, false);
        EXPECT_LT(pair_norm(frame.bending()), 1e-9 * start) << "run " << run;
        ++learned;
    }
    EXPECT_GT(learned, 150);
}

TEST(LearnedResponse, LaterMovesRefineTheMatrixFromNoisyCaptures) {
    // Captures carrying noise of 0.5 against trial effects of about 40: the first matrix is a little
    // off, so the first correction leaves a rest; fitting it in too brings the second closer.
    std::mt19937 rng(7);
    const ResponseMatrix k{{-300.0, 120.0}, {40.0, -900.0}, {280.0, -90.0}, {-60.0, 1500.0}};
    LinearFrame frame{{{20.0, 50.0}, {-70.0, 40.0}}, k};
    Session session{frame, 0.5};
    std::normal_distribution<double> noise(0.0, 0.5 / std::sqrt(2.0));
    const auto noisy = [&](PlanePair b) {
        return PlanePair{b.a + Planar{noise(rng), noise(rng)}, b.b + Planar{noise(rng), noise(rng)}};
    };
    session.history.baseline.machine_bending = noisy(frame.bending());
    const auto step = [&](AdjusterMoves moves, bool trial) {
        session.move(moves, trial);
        session.history.steps.back().after.machine_bending = noisy(frame.bending());
    };
    step({toward(0.1, 30.0), {}}, true);
    step({{}, toward(0.03, 200.0)}, true);
    std::vector<double> left;
    for (int correction = 0; correction < 3; ++correction) {
        const LearnedResponse r = learn_response(session.history);
        ASSERT_EQ(r.state, LearningState::learned) << r.message;
        EXPECT_EQ(r.captures_fitted, 3 + correction);
        const auto advice = advise(r.response, AdviceBasis::learned,
                                   session.history.steps.back().after.machine_bending, UNITS);
        ASSERT_TRUE(advice.has_value());
        step(advice->moves, false);
        left.push_back(pair_norm(frame.bending()));
    }
    // From about 100 at the start: the first correction leaves a few, the fit over more captures less
    // each time, down toward the noise.
    EXPECT_LT(left[0], 5.0);
    EXPECT_LT(left[2], 1.0);
    EXPECT_LT(left[2], left[0] / 3.0);
}

struct RefusalCase {
    const char* name;
    ResponseMatrix k;
    AdjusterMoves trial_1;
    AdjusterMoves trial_2;
    double scatter;
    LearningState state;
    const char* message;
};

void PrintTo(const RefusalCase& c, std::ostream* os) {
    *os << c.name;
}

class LearningRefusal : public testing::TestWithParam<RefusalCase> {};

TEST_P(LearningRefusal, SaysWhyAndWhatToDo) {
    const RefusalCase& c = GetParam();
    LinearFrame frame{{{30.0, 10.0}, {-20.0, 60.0}}, c.k};
    Session session{frame, c.scatter};
    session.move(c.trial_1, true);
    if (c.trial_2.concentricity != Planar{} || c.trial_2.angularity != Planar{})
        session.move(c.trial_2, true);
    const LearnedResponse r = learn_response(session.history);
    EXPECT_EQ(r.state, c.state);
    EXPECT_EQ(r.message, c.message);
}

const ResponseMatrix GOOD{{-400.0, 0.0}, {0.0, 20.0}, {400.0, 0.0}, {0.0, 90.0}};
// Both adjusters move plane B by twice plane A's change, turned alike: the same proportion.
const ResponseMatrix ALIKE{{100.0, 0.0}, {0.0, 50.0}, {200.0, 0.0}, {0.0, 100.0}};

INSTANTIATE_TEST_SUITE_P(
    Table, LearningRefusal,
    testing::Values(
        // 0.005 mm of 400 per mm in each plane: a change of 2.8 against a scatter of 2.
        RefusalCase{"NoiseLevelTrial",
                    GOOD,
                    {toward(0.005, 0.0), {}},
                    {{}, toward(1.0, 90.0)},
                    2.0,
                    LearningState::refused,
                    "The concentricity trial move changed the bending by 2.8, not clearly above the "
                    "readings' scatter of 2.0: make a larger trial move."},
        RefusalCase{"NoChangeAtAll",
                    GOOD,
                    {toward(0.1, 0.0), {}},
                    {{}, toward(1e-300, 90.0)},
                    0.0,
                    LearningState::refused,
                    "The angularity trial move changed the bending by 0.0, not clearly above the "
                    "readings' scatter of 0.0: make a larger trial move."},
        RefusalCase{"SameProportion",
                    ALIKE,
                    {toward(0.1, 0.0), {}},
                    {{}, toward(0.2, 45.0)},
                    1.0,
                    LearningState::refused,
                    "The concentricity and the angularity trial moves changed plane A and plane B in the "
                    "same proportion, so the adjusters can't be told apart: make a trial move in another "
                    "direction."},
        RefusalCase{"BothAdjustersInOneTrial",
                    GOOD,
                    {toward(0.1, 0.0), toward(0.1, 0.0)},
                    {},
                    1.0,
                    LearningState::refused,
                    "A trial move must move one adjuster alone: make it again with the concentricity or "
                    "the angularity adjuster only."},
        RefusalCase{"AngularityNotTriedYet",
                    GOOD,
                    {toward(0.1, 0.0), {}},
                    {toward(0.1, 90.0), {}},
                    1.0,
                    LearningState::needs_trials,
                    "No trial move of the angularity adjuster yet: move it by a known amount toward a known "
                    "direction, then capture after the move."}),
    [](const testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

} // namespace
