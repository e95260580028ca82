/*
 * Tests the pass/fail verdict on machine bending at two levels. A table feeds hand-built figures
 * straight into judge_acceptance, to pin the limits, the strain threshold, the decision rules and
 * NaN handling. The last test starts from simulated gauge readings instead, and takes them through
 * averaging, captures, separation and figures to the verdict. The wording of outcomes, measures
 * and rules is checked in between.
 */
#include "acceptance.h"

#include "capture.h"
#include "probe_truth.h"
#include "run_plan.h"
#include "test_settings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {
// NaN is unequal even to itself, so the checks below test for it with std::isnan.
constexpr double NAN_VALUE = std::numeric_limits<double>::quiet_NaN();
constexpr BendingMeasure VECTOR = BendingMeasure::vector_magnitude;
constexpr BendingMeasure GAUGE = BendingMeasure::largest_gauge_deviation;
constexpr DecisionRule SIMPLE = DecisionRule::simple_acceptance;
constexpr DecisionRule GUARD = DecisionRule::guard_band;

/// A complete plan, and one missing a capture.
PlanMatrix plan(bool complete) {
    PlanMatrix m;
    m.complete = complete;
    // An incomplete verdict is expected to repeat this text in `incomplete_because`.
    m.missing = complete ? "" : "20 kN: no 180° capture";
    return m;
}

/// A machine-bending row: the bending (x, y) at `axial` with expanded uncertainties of both percents.
MachineFigure figure(const char* load, const char* plane, double axial, double x, double y, double u_vector,
                     double u_gauge) {
    MachineFigure f;
    f.load = load;
    f.plane = plane;
    f.pair = "0/180";
    f.axial = axial;
    f.machine.x = x;
    f.machine.y = y;
    // Derived from x and y so that the three agree: (120, 160) gives 200.
    f.machine.mag = std::hypot(x, y);
    // In percentage points of bending, the unit of the limit, so that the guard band can add them:
    // 7.5 + 0.4 = 7.9.
    f.uncertainty.expanded_vector_percent = u_vector;
    f.uncertainty.expanded_gauge_percent = u_gauge;
    return f;
}

// One row of the table: the inputs of judge_acceptance down to `plan_complete`, then what the
// verdict must hold. In every row `judged` plus `below` is the number of figures given.
struct VerdictCase {
    const char* name;
    AcceptanceCriterion criterion;
    DecisionRule rule;
    std::vector<MachineFigure> figures;
    bool plan_complete;
    Outcome outcome;
    const char* because;
    const char* worst_load; // "" for none
    const char* worst_plane;
    double worst_percent;
    // What is held against the limit: the percent itself under simple acceptance, the percent plus
    // its expanded uncertainty under the guard band.
    double worst_decided_on;
    int judged;
    int below;
};

TEST(JudgeAcceptance, TableOfCases) {
    // Percents at an axial strain of 2000: (120, 160) is 200 long, 10 %, its largest gauge deviation
    // 160, 8 %; (150, 0) is 7.5 % by both; (90, 120) 7.5 % long, 6 % by the gauge.
    const AcceptanceCriterion v8{"8 % vector", 8.0, 1000.0, VECTOR};
    // The two numbers are the limit in percent and the lowest axial strain that is judged. With
    // the gauge measure, `ten` comes to 160 / 2000 = 8 %, exactly on the limit, which must still
    // pass.
    const AcceptanceCriterion g8{"8 % gauge", 8.0, 1000.0, GAUGE};
    // With no lower strain bound, `low_strain` counts and its 10 % fails the 5 % limit.
    const AcceptanceCriterion v5_from_0{"5 % vector from 0", 5.0, 0.0, VECTOR};
    const MachineFigure ten = figure("10 kN", "A", 2000, 120, 160, 0.3, 0.2);
    const MachineFigure seven_half = figure("10 kN", "B", 2000, 150, 0, 0.4, 0.4);
    // In compression the percent must use |axial|: 150 / 2000 is 7.5 %, while dividing by -2000
    // would give a negative figure that is under any limit. The two uncertainties differ so that a
    // mix-up shows: the gauge measure must give 6.0 + 0.7 = 6.7, not 6.6.
    const MachineFigure diagonal = figure("20 kN", "upper", -2000, 90, 120, 0.6, 0.7);
    // Its 10 % would fail the 8 % limit if it were judged, so a pass beside it proves that it was
    // left out.
    const MachineFigure low_strain = figure("2 kN", "A", 800, 80, 0, 0.1, 0.1); // 10 % at 800
    // The order of figures within a row matters. The largest comes last in the first two rows and
    // first in the third, so neither "first wins" nor "last wins" satisfies them all. NaN comes
    // second in the row on unknown uncertainty, where a plain greater-than would pass over it, and
    // first in the final row, where the later 10 % must not displace it.
    const std::vector<VerdictCase> cases{
        {"vector magnitude: the 10 % figure fails 8 %",
         v8,
         SIMPLE,
         {seven_half, ten},
         true,
         Outcome::fail,
         "",
         "10 kN",
         "A",
         10.0,
         10.0,
         2,
         0},
        {"largest gauge deviation: the same figure is 8 %, on the limit, and passes",
         g8,
         SIMPLE,
         {seven_half, ten},
         true,
         Outcome::pass,
         "",
         "10 kN",
         "A",
         8.0,
         8.0,
         2,
         0},
        {"the largest figure decides, wherever it is",
         g8,
         SIMPLE,
         {ten, diagonal, seven_half},
         true,
         Outcome::pass,
         "",
         "10 kN",
         "A",
         8.0,
         8.0,
         3,
         0},
        {"compression: percent of |axial|",
         v8,
         SIMPLE,
         {diagonal},
         true,
         Outcome::pass,
         "",
         "20 kN",
         "upper",
         7.5,
         7.5,
         1,
         0},
        {"below the criterion's strain: not judged",
         v8,
         SIMPLE,
         {low_strain, seven_half},
         true,
         Outcome::pass,
         "",
         "10 kN",
         "B",
         7.5,
         7.5,
         1,
         1},
        {"a criterion from 0 judges every strain",
         v5_from_0,
         SIMPLE,
         {low_strain, seven_half},
         true,
         Outcome::fail,
         "",
         "2 kN",
         "A",
         10.0,
         10.0,
         2,
         0},
        {"no figure at the criterion's strain: incomplete",
         v8,
         SIMPLE,
         {low_strain},
         true,
         Outcome::incomplete,
         "no machine bending at an axial strain of 1000 or more",
         "",
         "",
         0,
         0,
         0,
         1},
        {"no figure at all: incomplete",
         v8,
         SIMPLE,
         {},
         true,
         Outcome::incomplete,
         "no machine bending at an axial strain of 1000 or more",
         "",
         "",
         0,
         0,
         0,
         0},
        {"an incomplete plan is incomplete, and names what is missing, even over a failing figure",
         v8,
         SIMPLE,
         {ten},
         false,
         Outcome::incomplete,
         "20 kN: no 180° capture",
         "10 kN",
         "A",
         10.0,
         10.0,
         1,
         0},
        // Guard band: 7.5 % + 0.4 = 7.9 passes 8 %; 7.5 % + 0.6 = 8.1 fails it; the diagonal's gauge 6 % +
        // 0.7.
        {"guard band: within the limit with its uncertainty",
         v8,
         GUARD,
         {seven_half},
         true,
         Outcome::pass,
         "",
         "10 kN",
         "B",
         7.5,
         7.9,
         1,
         0},
        {"guard band: the uncertainty takes it over; simple acceptance would pass",
         v8,
         GUARD,
         {seven_half, diagonal},
         true,
         Outcome::fail,
         "",
         "20 kN",
         "upper",
         7.5,
         8.1,
         2,
         0},
        {"guard band: the measure's own uncertainty",
         g8,
         GUARD,
         {diagonal},
         true,
         Outcome::pass,
         "",
         "20 kN",
         "upper",
         6.0,
         6.7,
         1,
         0},
        {"guard band: an unknown uncertainty can't pass",
         v8,
         GUARD,
         {seven_half, figure("10 kN", "A", 2000, 10, 0, NAN_VALUE, NAN_VALUE)},
         true,
         Outcome::fail,
         "",
         "10 kN",
         "A",
         0.5,
         NAN_VALUE,
         2,
         0},
        {"simple acceptance needs no uncertainty",
         v8,
         SIMPLE,
         {figure("10 kN", "A", 2000, 10, 0, NAN_VALUE, NAN_VALUE)},
         true,
         Outcome::pass,
         "",
         "10 kN",
         "A",
         0.5,
         0.5,
         1,
         0},
        {"a NaN figure fails, whatever is found after it",
         v8,
         SIMPLE,
         {figure("10 kN", "A", NAN_VALUE, NAN_VALUE, NAN_VALUE, 0, 0), ten},
         true,
         Outcome::fail,
         "",
         "10 kN",
         "A",
         NAN_VALUE,
         NAN_VALUE,
         2,
         0},
    };
    for (const VerdictCase& c : cases) {
        SCOPED_TRACE(c.name);
        const AcceptanceVerdict v = judge_acceptance(c.criterion, c.rule, c.figures, plan(c.plan_complete));
        // Compared as text so that a failure prints words. This tells the outcomes apart only
        // while their texts differ, which AcceptanceNames pins.
        EXPECT_EQ(outcome_text(v.outcome), outcome_text(c.outcome));
        EXPECT_EQ(v.incomplete_because, c.because);
        EXPECT_EQ(v.judged, c.judged);
        EXPECT_EQ(v.below_strain, c.below);
        EXPECT_EQ(v.criterion, c.criterion);
        EXPECT_EQ(v.rule, c.rule);
        // An empty load means that no figure was judged; the rest of the loop body would
        // dereference the empty `worst`.
        if (std::string(c.worst_load).empty()) {
            EXPECT_FALSE(v.worst.has_value());
            continue;
        }
        // A failed ASSERT leaves the whole test, so `worst` isn't dereferenced when empty, and the
        // remaining rows don't run.
        ASSERT_TRUE(v.worst.has_value());
        EXPECT_EQ(v.worst->load, c.worst_load);
        EXPECT_EQ(v.worst->plane, c.worst_plane);
        // EXPECT_NEAR can't succeed with NaN on either side, so an expected NaN takes the other
        // branch.
        if (std::isnan(c.worst_percent))
            EXPECT_TRUE(std::isnan(v.worst_percent));
        else
            EXPECT_NEAR(v.worst_percent, c.worst_percent, 1e-9);
        // Tested apart from the percent because only one of them may be NaN: the row with an
        // unknown uncertainty expects 0.5 % decided on NaN.
        if (std::isnan(c.worst_decided_on))
            EXPECT_TRUE(std::isnan(v.worst_decided_on));
        else
            EXPECT_NEAR(v.worst_decided_on, c.worst_decided_on, 1e-9);
    }
}

// Exact wording, so a change to any of these texts has to be made here as well.
TEST(AcceptanceNames, AsTheReportSaysThem) {
    EXPECT_EQ(outcome_text(Outcome::pass), "PASS");
    EXPECT_EQ(outcome_text(Outcome::fail), "FAIL");
    EXPECT_EQ(outcome_text(Outcome::incomplete), "incomplete");
    EXPECT_EQ(measure_name(VECTOR), "vector magnitude");
    EXPECT_EQ(measure_name(GAUGE), "largest gauge deviation");
    EXPECT_EQ(decision_rule_name(SIMPLE), "simple acceptance");
    EXPECT_EQ(decision_rule_name(GUARD), "guard band of the expanded uncertainty (k = 2)");
}

// ---------------------------------------------------------------------------------------------------
// From captures to the verdict

Capture capture_of(int number, const probe_truth::Truth& t, ProbeEnd end, int orientation_deg) {
    // These four readings go to channels 1-4, which test_settings() assigns to section A as e0,
    // e90, e180, e270; those of `b` go to 5-8, section B in the same order. A different channel
    // map there would scramble the planes here.
    const auto a = probe_truth::gauges(t, true, end, orientation_deg);
    const auto b = probe_truth::gauges(t, false, end, orientation_deg);
    FrameAverager averager;
    // Two frames 0.2 apart on every gauge: scatter without bending (mean as the truth).
    for (const double d : {-0.1, 0.1})
        add_frame(averager, {{1, a[0] + d},
                             {2, a[1] + d},
                             {3, a[2] + d},
                             {4, a[3] + d},
                             {5, b[0] + d},
                             {6, b[1] + d},
                             {7, b[2] + d},
                             {8, b[3] + d}});
    Capture capture = make_capture(averager, {}, test_settings());
    capture.number = number;
    // Every capture gets the same load, so the four poses count towards one load of the plan, and
    // the message about a missing one starts with "10 kN".
    capture.label = {"10 kN", orientation_deg, end};
    return capture;
}

TEST(MachineFigures, TheVerdictFollowsTheFrame) {
    // The frame bends the probe 6 % at the upper height and 3 % at the lower one; the probe's own 9 %
    // in plane B must not count. Against 8 % the run passes, against 5 % the upper height fails,
    // whichever pose shows it.
    const probe_truth::Truth truth{2000, {0, 120}, {60, 0}, {0, 0}, {-180, 0}};
    // The order is relied on below: the first two are the upright pair, and the last is the
    // inverted 180° capture that is later taken away.
    const std::vector<Capture> captures{
        capture_of(1, truth, ProbeEnd::upright, 0), capture_of(2, truth, ProbeEnd::upright, 180),
        capture_of(3, truth, ProbeEnd::inverted, 0), capture_of(4, truth, ProbeEnd::inverted, 180)};
    const Settings settings = test_settings();
    // The upright pair gives the rows by plane; the set that includes the inverted captures gives
    // the rows by height. Both kinds end up in one list.
    const std::vector<MachineFigure> figures =
        machine_figures(separate({captures[0], captures[1]}, settings), separate_inverted(captures, settings),
                        capture_estimates(captures, settings));
    // An ASSERT, because the lines below index up to 2. The rows of the upright pair come first,
    // so index 2 is the first inverted row.
    ASSERT_EQ(figures.size(), 4U);
    EXPECT_EQ(figures[0].plane, "A");
    EXPECT_EQ(figures[0].pair, "0/180");
    EXPECT_EQ(figures[2].plane, "upper");
    EXPECT_EQ(figures[2].pair, "0/180 inverted");
    // 120 / 2000 = 6 %, free of the probe's own bending.
    EXPECT_NEAR(measure_percent(figures[2], VECTOR), 6.0, 1e-9);
    // With an uncertainty of zero, the guard band verdict below would be no different from simple
    // acceptance.
    EXPECT_GT(measure_expanded_uncertainty(figures[2], VECTOR), 0.0);

    const PlanMatrix matrix = plan_matrix(RunPlan::upright_inverted_0_180, captures);
    // Under the guard band the 6 % rows pass the 8 % limit only while their expanded uncertainty
    // is at most 2 points.
    const AcceptanceVerdict pass = judge_acceptance({"8 %", 8.0, 1000.0, VECTOR}, GUARD, figures, matrix);
    EXPECT_EQ(pass.outcome, Outcome::pass);
    // The same figures and plan with a lower limit: 6 % is over 5 % even without its uncertainty.
    const AcceptanceVerdict fail = judge_acceptance({"5 %", 5.0, 1000.0, VECTOR}, SIMPLE, figures, matrix);
    EXPECT_EQ(fail.outcome, Outcome::fail);
    ASSERT_TRUE(fail.worst.has_value());
    EXPECT_EQ(fail.worst->plane, "A"); // the first of the two 6 % rows found
    EXPECT_NEAR(fail.worst_percent, 6.0, 1e-9);

    // Without the inverted 180° capture the plan is incomplete, and says so.
    const std::vector<Capture> three(captures.begin(), captures.end() - 1);
    // The figures are worked out again from the three captures, as in a run still under way. The
    // upright pair is whole and within 8 %, yet the gap in the plan must keep the verdict from
    // being a pass.
    const AcceptanceVerdict open = judge_acceptance({"8 %", 8.0, 1000.0, VECTOR}, SIMPLE,
                                                    machine_figures(separate({three[0], three[1]}, settings),
                                                                    separate_inverted(three, settings),
                                                                    capture_estimates(three, settings)),
                                                    plan_matrix(RunPlan::upright_inverted_0_180, three));
    EXPECT_EQ(open.outcome, Outcome::incomplete);
    EXPECT_EQ(open.incomplete_because, "10 kN: no inverted 180° capture");
    // The two rows of the upright pair are still judged; the inverted pair, lacking its 180°
    // capture, adds none.
    EXPECT_EQ(open.judged, 2);
}
} // namespace
