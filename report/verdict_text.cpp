/*
 * Puts a verdict into sentences. The two for the captures and for the machine bending are built
 * alike: a fixed start, an early end when there is nothing to judge, otherwise the class, its
 * place and judged_on_text's wording.
 */
#include "verdict_text.h"

#include "figure_forms.h"

std::string judged_on_text(const ClassJudgement& judgement) {
    // Only the percent wording puts a % after the measure; the small-strain measure is a strain,
    // like the axial one.
    std::string text = judgement.percent_table
                           ? "percent bending " + strain_figure(judgement.measure) + " % at axial strain " +
                                 strain_figure(judgement.eps_ax) + " against the percent table"
                           : "bending magnitude " + strain_figure(judgement.measure) + " at axial strain " +
                                 strain_figure(judgement.eps_ax) + " against the small-strain table";
    if (judgement.out_of_class)
        text += " (no row holds it)";
    return text;
}

std::string worst_capture_text(const Verdict& verdict) {
    const std::string start = "Worst class over all captures and planes: ";
    // Tested before the judgement is followed; the capture's number and plane are read only when
    // there is one.
    if (!verdict.captures)
        return start + "no captures.";
    return start + verdict.captures->class_name + ", capture " + std::to_string(verdict.capture_number) +
           ", plane " + verdict.capture_plane + ", judged on " + judged_on_text(*verdict.captures) + ".";
}

std::string worst_machine_text(const Verdict& verdict) {
    const std::string start = "Worst class of the machine bending: ";
    if (!verdict.machine)
        return start + "no complete pair.";
    return start + verdict.machine->class_name + ", load " + verdict.machine_load + ", plane " +
           verdict.machine_plane + ", pair " + pair_name(verdict.machine_pair) + ", judged on " +
           judged_on_text(*verdict.machine) + ".";
}
