/*
 * Turns a run's captures and settings into the figures its report shows, in the order they depend
 * on each other: separations, then the captures' estimates, then the uncertainties drawn from
 * both, then the plan, and last the acceptance. Each list of uncertainties is filled in step with
 * its list of figures, so equal indexes belong together. The adjustment and the record's name and
 * check stay empty here; VerificationRun::report fills them in.
 */
#include "run_report.h"

#include <utility>

std::vector<AcceptanceCriterion> criteria_in_force(const Settings& settings) {
    return settings.ACCEPTANCE_CRITERIA.empty() ? shipped_acceptance_criteria()
                                                : settings.ACCEPTANCE_CRITERIA;
}

RunReport make_report(const std::string& saved_at, const RunFacts& facts, const RunSubject& subject,
                      const std::optional<Zero>& zero, const std::vector<Capture>& captures,
                      const Settings& settings, const RunChoices& choices) {
    RunReport report;
    report.saved_at = saved_at;
    report.facts = facts;
    report.subject = subject;
    report.zero = zero;
    report.classes_axial_small = settings.ALIGNMENT_CLASSES_AXIAL_SMALL;
    report.classes_axial_big = settings.ALIGNMENT_CLASSES_AXIAL_BIG;
    report.out_of_class = settings.ALIGNMENT_OUT_OF_CLASS;
    report.captures = captures;
    report.separations = separate(captures, settings);
    report.verdict = verdict_of(captures, report.separations, settings);

    report.strain_unit = settings.STRAIN_UNIT;
    report.estimates = capture_estimates(captures, settings);
    for (const Separation& s : report.separations)
        report.separation_uncertainties.push_back(machine_uncertainty(s, report.estimates));
    report.inverted_separations = separate_inverted(captures, settings);
    for (const HeightSeparation& s : report.inverted_separations)
        report.inverted_uncertainties.push_back(machine_uncertainty(s, report.estimates));
    report.heights = bending_per_height(captures, settings);
    for (const HeightBending& h : report.heights)
        report.height_uncertainties.push_back(machine_uncertainty(h, report.estimates));
    report.plan = plan_matrix(choices.plan, captures);
    const std::vector<AcceptanceCriterion> criteria = criteria_in_force(settings);
    // With three criteria, index 3 falls back to the first. The list must not be empty, and as
    // this is a reference into it, the list has to live until the judgement is made.
    const AcceptanceCriterion& criterion =
        criteria[choices.criterion < criteria.size() ? choices.criterion : 0];
    report.acceptance = judge_acceptance(
        criterion, settings.DECISION_RULE,
        machine_figures(report.separations, report.inverted_separations, report.estimates), report.plan);
    return report;
}
