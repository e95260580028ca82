#pragma once
// The verdict of a verification run: its machine bending against one acceptance criterion under the
// configured decision rule, over a run plan that is complete or not. PASS needs a complete plan and
// every judged figure within the limit; one figure over it is FAIL; an incomplete plan, or no figure at
// the criterion's axial strain, is incomplete. The figure that decides is reported either way.

#include "acceptance_criterion.h"
#include "inverted_separation.h"
#include "run_plan.h"
#include "separation.h"
#include "uncertainty.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

/// One machine-bending row of the report, with the expanded uncertainties of its percents.
struct MachineFigure {
    std::string load;
    std::string plane;     ///< as the report's `plane` column: "A", "B", "upper", "lower"
    std::string pair;      ///< as its `pair` column: "0/180", "90/270", "0/180 inverted"
    double axial = 0.0;    ///< the axial strain the percents are of (the pair's mean)
    BendingVector machine; ///< in the upright probe's gauge coordinates at 0°
    MachineUncertainty uncertainty;
};

/// The rows a verdict weighs: every complete upright separation and every complete inverted one, in
/// that order, each with its uncertainty. Rows missing a capture are left out (the plan names them).
[[nodiscard]] std::vector<MachineFigure> machine_figures(const std::vector<Separation>& upright,
                                                         const std::vector<HeightSeparation>& inverted,
                                                         const std::map<int, CaptureEstimate>& estimates);

/// A figure's percent by a measure: the vector's length, or the largest deviation of one gauge from
/// the axial strain that the bending causes, max(|x|, |y|) (the gauges read axial ± x and axial ± y);
/// of |axial|.
[[nodiscard]] double measure_percent(const MachineFigure& figure, BendingMeasure measure);

/// The expanded uncertainty (k = 2) of that percent.
[[nodiscard]] double measure_expanded_uncertainty(const MachineFigure& figure, BendingMeasure measure);

enum class Outcome { pass, fail, incomplete };

/// "PASS", "FAIL", "incomplete".
[[nodiscard]] std::string outcome_text(Outcome outcome);

/// "vector magnitude", "largest gauge deviation".
[[nodiscard]] std::string measure_name(BendingMeasure measure);

/// The criterion as the operator chooses it and the run's record names it: its name and limit,
/// "Fatigue tests (5.00 %)".
[[nodiscard]] std::string criterion_label(const AcceptanceCriterion& criterion);

/// "simple acceptance", "guard band of the expanded uncertainty (k = 2)".
[[nodiscard]] std::string decision_rule_name(DecisionRule rule);

struct AcceptanceVerdict {
    Outcome outcome = Outcome::incomplete;
    AcceptanceCriterion criterion;
    DecisionRule rule = DecisionRule::simple_acceptance;
    /// Empty for PASS and FAIL. Else why: the plan's missing captures ("20 kN: no 180° capture"), or
    /// "no machine bending at an axial strain of 1000 or more" (the criterion's).
    std::string incomplete_because;
    int judged = 0;       ///< figures at or above the criterion's axial strain
    int below_strain = 0; ///< figures below it, not judged
    /// The judged figure that decides: the largest percent by the criterion's measure (under the guard
    /// band, the largest percent plus its expanded uncertainty); a NaN one counts as largest, the first
    /// found stands on a tie. Nothing when no figure was judged.
    std::optional<MachineFigure> worst;
    double worst_percent = 0.0;    ///< by the criterion's measure
    double worst_expanded = 0.0;   ///< its expanded uncertainty, k = 2 (NaN when unknown)
    double worst_decided_on = 0.0; ///< worst_percent, plus worst_expanded under the guard band
};

/// Judges the figures against `criterion` under `rule`. A figure is judged where |axial| is at least
/// the criterion's axial strain (a NaN axial strain is judged, and fails). Under the guard band an
/// unknown uncertainty can't show the figure within the limit: it fails.
[[nodiscard]] AcceptanceVerdict judge_acceptance(const AcceptanceCriterion& criterion, DecisionRule rule,
                                                 const std::vector<MachineFigure>& figures,
                                                 const PlanMatrix& plan);
