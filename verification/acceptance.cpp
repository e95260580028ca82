/*
 * Gathers the machine bending of complete separations into one flat list and weighs that list
 * against a criterion. Upright and inverted rows become the same record, so the judging loop needs
 * no knowledge of the pose. For each figure the loop takes the percent and its expanded
 * uncertainty by the criterion's measure, and keeps the one that decides. The outcome is settled
 * only after the loop, from the plan's state and that one figure. The remaining functions turn the
 * enums and the criterion into text.
 */
#include "acceptance.h"

#include "figure_forms.h"
#include "larger_of.h"
#include "number_format.h"

#include <cmath>

namespace {
constexpr double EPS_MIN = 1e-6; // the floor of the percent's divisor, as axial_bending's default

/// Whether `candidate` decides over `standing`: larger, or NaN where the standing one is not.
bool decides_over(double candidate, double standing) {
    // A standing NaN is final: no later number, however large, may hide it.
    if (std::isnan(standing))
        return false;
    // The strict comparison keeps the earlier figure on a tie. NaN needs its own test because NaN
    // > standing is false.
    return std::isnan(candidate) || candidate > standing;
}
} // namespace

std::vector<MachineFigure> machine_figures(const std::vector<Separation>& upright,
                                           const std::vector<HeightSeparation>& inverted,
                                           const std::map<int, CaptureEstimate>& estimates) {
    std::vector<MachineFigure> figures;
    // A row with a missing capture holds NaN figures; let through, it would be judged and turn the
    // verdict to FAIL.
    for (const Separation& s : upright)
        if (s.missing.empty())
            figures.push_back({s.load, s.plane, pair_name(s.pair), s.axial_mean, s.machine,
                               machine_uncertainty(s, estimates)});
    for (const HeightSeparation& s : inverted)
        if (s.missing.empty())
            figures.push_back({s.load, height_name(s.height), inverted_pair_name(), s.axial_mean, s.machine,
                               machine_uncertainty(s, estimates)});
    return figures;
}

std::string criterion_label(const AcceptanceCriterion& criterion) {
    return criterion.name + " (" + percent_figure(criterion.max_percent) + " %)";
}

double measure_percent(const MachineFigure& figure, BendingMeasure measure) {
    // With axial -1000, x 30 and y -40, the vector measure gives 100 * 50 / 1000 = 5 % and the
    // gauge measure 4 %.
    const double divisor = larger_of(std::fabs(figure.axial), EPS_MIN);
    if (measure == BendingMeasure::vector_magnitude)
        return 100.0 * figure.machine.mag / divisor;
    return 100.0 * larger_of(std::fabs(figure.machine.x), std::fabs(figure.machine.y)) / divisor;
}

double measure_expanded_uncertainty(const MachineFigure& figure, BendingMeasure measure) {
    return measure == BendingMeasure::vector_magnitude ? figure.uncertainty.expanded_vector_percent
                                                       : figure.uncertainty.expanded_gauge_percent;
}

std::string outcome_text(Outcome outcome) {
    switch (outcome) {
    case Outcome::pass:
        return "PASS";
    case Outcome::fail:
        return "FAIL";
    case Outcome::incomplete:
        break;
    }
    return "incomplete";
}

std::string measure_name(BendingMeasure measure) {
    return measure == BendingMeasure::vector_magnitude ? "vector magnitude" : "largest gauge deviation";
}

std::string decision_rule_name(DecisionRule rule) {
    return rule == DecisionRule::simple_acceptance ? "simple acceptance"
                                                   : "guard band of the expanded uncertainty (k = 2)";
}

AcceptanceVerdict judge_acceptance(const AcceptanceCriterion& criterion, DecisionRule rule,
                                   const std::vector<MachineFigure>& figures, const PlanMatrix& plan) {
    AcceptanceVerdict v;
    v.criterion = criterion;
    v.rule = rule;
    for (const MachineFigure& figure : figures) {
        // Any comparison with NaN is false, so a NaN axial strain passes on to be judged.
        if (std::fabs(figure.axial) < criterion.from_axial_strain) {
            ++v.below_strain;
            continue;
        }
        ++v.judged;
        const double percent = measure_percent(figure, criterion.measure);
        const double expanded = measure_expanded_uncertainty(figure, criterion.measure);
        // At a limit of 5 %, 4.5 % with an expanded uncertainty of 0.8 % passes simple acceptance,
        // but is decided on 5.3 % under the guard band. A NaN uncertainty makes the sum NaN.
        const double decided_on = rule == DecisionRule::guard_band ? percent + expanded : percent;
        // The test for an empty worst comes first because worst_decided_on starts at 0, which a
        // first figure of 0 % would not exceed.
        if (!v.worst || decides_over(decided_on, v.worst_decided_on)) {
            v.worst = figure;
            v.worst_percent = percent;
            v.worst_expanded = expanded;
            v.worst_decided_on = decided_on;
        }
    }
    // Checked before the limit, so an incomplete plan outranks even a figure over it; worst stays
    // filled in.
    if (!plan.complete) {
        v.incomplete_because = plan.missing;
        v.outcome = Outcome::incomplete;
    } else if (!v.worst) {
        v.incomplete_because =
            "no machine bending at an axial strain of " + format_g6(criterion.from_axial_strain) + " or more";
        v.outcome = Outcome::incomplete;
    } else {
        // NaN is never within the limit.
        v.outcome = v.worst_decided_on <= criterion.max_percent ? Outcome::pass : Outcome::fail;
    }
    return v;
}
