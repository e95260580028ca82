#pragma once
// A finished verification run as its report states it: the captures with both bending measures and
// their uncertainties, machine and probe bending told apart (upright and inverted), the plan, the
// classes and the acceptance verdict. The report's writers only lay these out.

#include "acceptance.h"
#include "adjustment_report.h"
#include "capture.h"
#include "inverted_separation.h"
#include "run_plan.h"
#include "separation.h"
#include "settings.h"
#include "uncertainty.h"
#include "zero.h"

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

/// Facts about the program and the amplifier that the report's header states.
struct RunFacts {
    std::string program_version;
    std::string config_path; ///< the configuration file in use
    int com_port = 0;
    double data_rate_hz = 0.0; ///< the amplifier's actual data rate
};

/// What the operator chose for the run's verdict.
struct RunChoices {
    RunPlan plan = RunPlan::free;
    std::size_t criterion = 0; ///< index into the criteria in force (criteria_in_force)
};

/// The acceptance criteria a run chooses from: the configured ones, or the shipped ones when the
/// settings name none.
[[nodiscard]] std::vector<AcceptanceCriterion> criteria_in_force(const Settings& settings);

/// Everything the report shows, computed; its writers lay it out and compute nothing.
struct RunReport {
    std::string saved_at; ///< local time, ISO 8601 with seconds
    RunFacts facts;
    RunSubject subject;
    std::optional<Zero> zero;
    std::vector<AlignmentClass> classes_axial_small;
    std::vector<AlignmentClass> classes_axial_big;
    OutOfClassEntry out_of_class;
    std::vector<Capture> captures; ///< each with both measures of each plane
    std::vector<Separation> separations;
    Verdict verdict;

    std::string strain_unit; ///< the unit of every strain, as the configuration names it ("µε")
    /// Each capture's figures with their uncertainties, by capture number.
    std::map<int, CaptureEstimate> estimates;
    /// The upright separations' machine percents with their uncertainties, in `separations`' order.
    std::vector<MachineUncertainty> separation_uncertainties;
    /// The frame's bending per height from the inverted 0/180 pairs, and both poses' mean per height;
    /// empty without an inverted capture.
    std::vector<HeightSeparation> inverted_separations;
    std::vector<MachineUncertainty> inverted_uncertainties; ///< in `inverted_separations`' order
    std::vector<HeightBending> heights;
    std::vector<MachineUncertainty> height_uncertainties; ///< in `heights`' order
    PlanMatrix plan;                                      ///< the chosen plan over the captures
    AcceptanceVerdict acceptance; ///< PASS, FAIL or incomplete against the chosen criterion
    AdjustmentReport adjustment;  ///< the alignment adjustment made during the run, if any
    /// The run's record as the report saw it: its file name (empty before the record was created) and
    /// the check of its last line on the disk (empty before a line was written, and in a record of the
    /// first version, which has no check column). The two match a report to its record.
    std::string record_file;
    std::string record_check;
};

/// The report of a run, from the captures' own figures, judged by the plan and criterion chosen (a
/// criterion index past the configured ones takes the first). Throws SectionMapError when a capture's
/// planes can't be formed for its uncertainty.
[[nodiscard]] RunReport make_report(const std::string& saved_at, const RunFacts& facts,
                                    const RunSubject& subject, const std::optional<Zero>& zero,
                                    const std::vector<Capture>& captures, const Settings& settings,
                                    const RunChoices& choices = {});
