#pragma once
// The alignment adjustment as a run's report states it: the machine's bending as found, after each
// move, and as left, so an auditor sees what was changed and what it did. Plain values, filled in by
// the adjustment (adjustment_run.h) and laid out by the report's writers.

#include <string>
#include <vector>

/// One plane's machine bending after a step, as shown.
struct AdjustmentPlaneFigures {
    double magnitude = 0.0;
    double toward_deg = 0.0;
    double percent = 0.0; ///< of the axial strain
};

/// The baseline or one move and the capture after it.
struct AdjustmentReportRow {
    std::string time; ///< of the capture, local time, ISO 8601 with seconds
    /// "Baseline", or the move: "Trial: concentricity 0.100 mm toward 0°", "As advised (learned):
    /// Concentricity: move 0.042 mm toward 75°. Angularity: tilt 0.013° toward 150°."
    std::string move;
    AdjustmentPlaneFigures a;
    AdjustmentPlaneFigures b;
};

/// Empty rows: no adjustment in this run.
struct AdjustmentReport {
    std::string machine_bending_basis;     ///< how the machine's bending was told from the probe's own
    std::vector<AdjustmentReportRow> rows; ///< the baseline (as found), then each move in order
};
