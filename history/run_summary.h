#pragma once
// What the history keeps of one saved run, for the auditor's list and the trend: who, when, with which
// probe, against which criterion, the verdict, the worst machine bending per plane, and the frame as
// found and as left when the run adjusted it. Taken from the run's report at save time (summary_of),
// written into the run's manifest, so that the index can be rebuilt from the folder alone.

#include "run_report.h"

#include <limits>
#include <string>
#include <vector>

/// One plane's figure: the worst machine bending of a run, or the frame as found or as left.
struct PlaneFigure {
    std::string plane;                                          ///< "A", "B"; "upper", "lower" inverted
    double percent = std::numeric_limits<double>::quiet_NaN();  ///< of the axial strain
    double expanded = std::numeric_limits<double>::quiet_NaN(); ///< its expanded uncertainty, k = 2
};

struct RunSummary {
    std::string machine; ///< as typed, without outer white space
    std::string date;    ///< when the report was saved: local time, ISO 8601 with seconds
    std::string operator_name;
    std::string probe_serial;
    std::string calibration_due; ///< as typed
    std::string plan;            ///< "0° and 180°"
    std::string criterion;       ///< "Fatigue tests (5.00 %)"
    double limit_percent = std::numeric_limits<double>::quiet_NaN();
    std::string verdict;               ///< "PASS", "FAIL", "incomplete"
    std::vector<PlaneFigure> worst;    ///< per plane, by the criterion's measure, of the judged figures
    std::vector<PlaneFigure> as_found; ///< the adjustment's baseline; empty when the run adjusted nothing
    std::vector<PlaneFigure> as_left;  ///< after its last move
};

/// The summary of a finished run, from its report.
[[nodiscard]] RunSummary summary_of(const RunReport& report);

/// The worst figure of `plane` in `figures`; nullptr when it has none.
[[nodiscard]] const PlaneFigure* figure_of(const std::vector<PlaneFigure>& figures, const std::string& plane);
