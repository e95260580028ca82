/*
 * Condenses a full run report into the short summary the history keeps: who, what, the limit, the
 * verdict and a few figures per plane. summary_of copies the plain fields, then goes through the
 * bending rows once, keeping the worst figure of each plane, and lastly takes the first and last
 * adjustment rows.
 */
#include "run_summary.h"

#include "acceptance.h"
#include "bending_rows.h"
#include "run_plan.h"

#include <algorithm>
#include <cmath>

namespace {

// A row's percent and expanded uncertainty by the criterion's measure.
[[nodiscard]] PlaneFigure figure_by(const BendingRow& row, BendingMeasure measure) {
    PlaneFigure f{row.plane};
    // The floor keeps a mean of zero from dividing by zero.
    const double divisor = std::max(std::fabs(row.axial_mean), 1e-12);
    if (measure == BendingMeasure::vector_magnitude) {
        f.percent = 100.0 * row.machine.mag / divisor;
        if (row.uncertainty)
            f.expanded = row.uncertainty->expanded_vector_percent;
    } else {
        // The larger of the two components regardless of sign: x = -3 and y = 2 at a mean of 100
        // give 3 percent.
        f.percent = 100.0 * std::max(std::fabs(row.machine.x), std::fabs(row.machine.y)) / divisor;
        if (row.uncertainty)
            f.expanded = row.uncertainty->expanded_gauge_percent;
    }
    return f;
}

// The larger, a NaN counting as the largest (as the verdict counts it).
[[nodiscard]] bool worse(double candidate, double than) {
    // Equal values are not worse, so the earlier row stays; once a NaN is held, nothing replaces
    // it.
    return std::isnan(candidate) ? !std::isnan(than) : !std::isnan(than) && candidate > than;
}

[[nodiscard]] std::vector<PlaneFigure> adjustment_figures(const AdjustmentReportRow& row) {
    return {{"A", row.a.percent}, {"B", row.b.percent}};
}

} // namespace

// The pointer leads into the caller's vector and is valid only until that changes; null when the
// plane isn't there.
const PlaneFigure* figure_of(const std::vector<PlaneFigure>& figures, const std::string& plane) {
    const auto it =
        std::find_if(figures.begin(), figures.end(), [&](const PlaneFigure& f) { return f.plane == plane; });
    return it == figures.end() ? nullptr : &*it;
}

RunSummary summary_of(const RunReport& report) {
    RunSummary s;
    s.machine = report.subject.machine;
    s.date = report.saved_at;
    s.operator_name = report.subject.operator_name;
    s.probe_serial = report.subject.probe_serial;
    s.calibration_due = report.subject.probe_calibration_due;
    s.plan = plan_name(report.plan.plan);
    const AcceptanceCriterion& criterion = report.acceptance.criterion;
    s.criterion = criterion_label(criterion);
    s.limit_percent = criterion.max_percent;
    s.verdict = outcome_text(report.acceptance.outcome);
    for (const BendingRow& row : bending_rows(report)) {
        // Incomplete rows and those below the criterion's strain don't count; if none is left,
        // worst stays empty.
        if (!row.complete() || std::fabs(row.axial_mean) < criterion.from_axial_strain)
            continue;
        const PlaneFigure f = figure_by(row, criterion.measure);
        auto it = std::find_if(s.worst.begin(), s.worst.end(),
                               [&](const PlaneFigure& w) { return w.plane == f.plane; });
        if (it == s.worst.end())
            s.worst.push_back(f);
        else if (worse(f.percent, it->percent))
            *it = f;
    }
    // With a single row, as found and as left are the same.
    if (!report.adjustment.rows.empty()) {
        s.as_found = adjustment_figures(report.adjustment.rows.front());
        s.as_left = adjustment_figures(report.adjustment.rows.back());
    }
    return s;
}
