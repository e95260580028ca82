/*
 * Turns the run's verdict structs into the sentences shown to a reader, one function per sentence,
 * with no state kept between calls. The two worst-class sentences share judged_on_text for their
 * closing clause, so they explain a class in the same words. Results that may be absent are tested
 * before any field that goes with them is read, and a fixed phrase stands in for them.
 */
#include "verdict_text.h"

#include "figure_forms.h"

#include <cmath>

namespace {
// The space belongs to the unit, so an empty unit leaves a bare figure without a trailing blank.
std::string with_unit(double strain, const std::string& unit) {
    return unit.empty() ? strain_figure(strain) : strain_figure(strain) + " " + unit;
}

// "load 10 kN, plane A, pair 0/180", "load 10 kN, upper height, pair 0/180 inverted".
std::string figure_place(const MachineFigure& figure) {
    // For the inverted pair `plane` holds a height such as "upper", so the word follows the name;
    // for the other pairs it holds a letter and the word goes before it.
    const bool height = figure.pair == inverted_pair_name();
    return "load " + figure.load + ", " + (height ? figure.plane + " height" : "plane " + figure.plane) +
           ", pair " + figure.pair;
}
} // namespace

std::string judged_on_text(const ClassJudgement& judgement, const std::string& unit) {
    // The measure is a percentage under the percent table and a strain under the small-strain
    // table, so only the second takes `unit`. The axial strain takes it in both.
    std::string text = judgement.percent_table
                           ? "percent bending " + strain_figure(judgement.measure) + " % at axial strain " +
                                 with_unit(judgement.eps_ax, unit) + " against the percent table"
                           : "bending magnitude " + with_unit(judgement.measure, unit) + " at axial strain " +
                                 with_unit(judgement.eps_ax, unit) + " against the small-strain table";
    // The callers add the full stop after this text, so the note stays inside their sentence.
    if (judgement.out_of_class)
        text += " (no row holds it)";
    return text;
}

std::string worst_capture_text(const Verdict& verdict, const std::string& unit) {
    const std::string start = "Worst class over all captures and planes: ";
    if (!verdict.captures)
        return start + "no captures.";
    return start + verdict.captures->class_name + ", capture " + std::to_string(verdict.capture_number) +
           ", plane " + verdict.capture_plane + ", judged on " + judged_on_text(*verdict.captures, unit) +
           ".";
}

std::string worst_machine_text(const Verdict& verdict, const std::string& unit) {
    const std::string start = "Worst class of the machine bending: ";
    if (!verdict.machine)
        return start + "no complete pair.";
    return start + verdict.machine->class_name + ", load " + verdict.machine_load + ", plane " +
           verdict.machine_plane + ", pair " + pair_name(verdict.machine_pair) + ", judged on " +
           judged_on_text(*verdict.machine, unit) + ".";
}

std::string criterion_text(const AcceptanceCriterion& criterion, const std::string& unit) {
    return criterion.name + ": machine bending at most " + percent_figure(criterion.max_percent) +
           " % by the " + measure_name(criterion.measure) + ", judged from an axial strain of " +
           with_unit(criterion.from_axial_strain, unit);
}

std::string worst_figure_text(const AcceptanceVerdict& verdict, const std::string& unit) {
    // Tested first because the place and axial strain further down are read through `worst`.
    if (!verdict.worst)
        return "none at the criterion's axial strain";
    // An uncertainty that can't be known (a capture of one frame) is said so, not shown as "± nan".
    const std::string uncertainty =
        std::isnan(verdict.worst_expanded)
            ? "(uncertainty not known)"
            : "\u00B1 " + percent_figure(verdict.worst_expanded) + " % (expanded uncertainty, k = 2)";
    std::string text = percent_figure(verdict.worst_percent) + " % " + uncertainty + " by the " +
                       measure_name(verdict.criterion.measure) + ", at " + figure_place(*verdict.worst) +
                       ", axial strain " + with_unit(verdict.worst->axial, unit);
    // Under the guard band the outcome rests on another figure than the one measured, so both are
    // shown: 5.12 % measured can stand beside 5.21 % decided on.
    if (verdict.rule == DecisionRule::guard_band)
        text += "; decided on " + percent_figure(verdict.worst_decided_on) + " %";
    return text;
}

std::string figures_judged_text(const AcceptanceVerdict& verdict) {
    return std::to_string(verdict.judged) + "; " + std::to_string(verdict.below_strain) +
           " below the criterion's axial strain, not judged";
}

std::string plan_state_text(const PlanMatrix& plan) {
    // The brackets are needed: `+` binds tighter than `?:`, so without them the whole left side
    // would become the condition.
    return plan_name(plan.plan) + ": " + (plan.complete ? "complete" : "incomplete, missing " + plan.missing);
}

std::string acceptance_text(const AcceptanceVerdict& verdict, const std::string& unit) {
    const AcceptanceCriterion& c = verdict.criterion;
    return "Against the criterion " + c.name + " (at most " + percent_figure(c.max_percent) + " % by the " +
           measure_name(c.measure) + ", from an axial strain of " + with_unit(c.from_axial_strain, unit) +
           "), under " + decision_rule_name(verdict.rule) + ": " + outcome_text(verdict.outcome) + ".";
}

// Tests the same field as worst_machine_text, so the short and the long form agree on whether
// there is a class.
std::string machine_class_text(const Verdict& verdict) {
    return verdict.machine ? verdict.machine->class_name + " (worst class of the machine bending)"
                           : "no complete pair";
}
