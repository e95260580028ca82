/*
 * Sets a run's captures against the positions a chosen plan asks for and says, load by load, what
 * is still lacking. plan_matrix groups the captures by load, fixes one list of columns for the
 * whole run, then fills a row of cells for each load. A fixed plan judges a row by its missing
 * cells, while the free plan hands the row to judge_free, which looks for opposite positions
 * instead. The incomplete rows' texts are then joined into the matrix's own.
 */
#include "run_plan.h"

#include <algorithm>
#include <cstddef>
#include <set>

namespace {
constexpr ProbeEnd UP = ProbeEnd::upright;
constexpr ProbeEnd INV = ProbeEnd::inverted;

/// How a load is named in the missing text; an empty load text is a load too.
std::string load_label(const std::string& load) {
    return load.empty() ? "load \"\"" : load;
}

/// Names joined "a", "a or b", "a, b or c".
std::string joined_with_or(const std::vector<std::string>& names) {
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0)
            text += i + 1 == names.size() ? " or " : ", ";
        text += names[i];
    }
    return text;
}

/// The free plan: a complete pair of opposite positions, or the partners of what is there.
void judge_free(const LoadCaptures& load, PlanRow& row) {
    // Example: captures at upright 0° and 90° have no opposite between them, so both partners are
    // collected and the text reads "no 180° or 270° capture"; one more capture at either completes
    // the load.
    std::vector<std::string> partners;
    for (const auto& [position, captures] : load.by_position) {
        const Position other = opposite(position);
        if (load.by_position.contains(other)) {
            // Returning here drops the partners collected so far and leaves row.missing empty, as
            // a complete row must have it.
            row.complete = true;
            return;
        }
        partners.push_back(position_name(other));
    }
    row.missing = "no " + joined_with_or(partners) + " capture";
}
} // namespace

std::string plan_name(RunPlan plan) {
    switch (plan) {
    case RunPlan::free:
        return "Free";
    case RunPlan::deg_0_180:
        return "0° and 180°";
    case RunPlan::deg_0_90_180_270:
        return "0°, 90°, 180°, 270°";
    case RunPlan::upright_inverted_0_180:
        return "Upright and inverted, each at 0° and 180°";
    }
    return {};
}

std::vector<Position> plan_positions(RunPlan plan) {
    switch (plan) {
    case RunPlan::free:
        return {};
    case RunPlan::deg_0_180:
        return {{UP, 0}, {UP, 180}};
    case RunPlan::deg_0_90_180_270:
        return {{UP, 0}, {UP, 90}, {UP, 180}, {UP, 270}};
    case RunPlan::upright_inverted_0_180:
        return {{UP, 0}, {UP, 180}, {INV, 0}, {INV, 180}};
    }
    return {};
}

PlanMatrix plan_matrix(RunPlan plan, const std::vector<Capture>& captures) {
    PlanMatrix matrix;
    matrix.plan = plan;
    const std::vector<Position> asked = plan_positions(plan);
    const std::vector<LoadCaptures> loads = captures_by_load(captures);

    matrix.positions = asked;
    std::set<Position> others; // ordered upright before inverted, then by orientation
    for (const LoadCaptures& load : loads)
        for (const auto& [position, list] : load.by_position)
            if (std::find(asked.begin(), asked.end(), position) == asked.end())
                others.insert(position);
    // With 0° and 180° asked for and one load captured at 0° and 90°, the columns are 0°, 180°,
    // 90° and its cells read captured, missing, extra.
    matrix.positions.insert(matrix.positions.end(), others.begin(), others.end());

    std::vector<std::string> incomplete;
    for (const LoadCaptures& load : loads) {
        PlanRow row;
        row.load = load.load;
        std::vector<std::string> missing;
        for (const Position position : matrix.positions) {
            // The free plan asks for nothing, so it never has a missing cell; a column this load
            // lacks stays open.
            const bool is_asked = std::find(asked.begin(), asked.end(), position) != asked.end();
            PlanCell cell;
            if (const auto found = load.by_position.find(position); found != load.by_position.end()) {
                cell.captures = static_cast<int>(found->second.size());
                // latest() is dereferenced only here, where the position was found for this load.
                cell.latest_capture = load.latest(position)->number;
                cell.state = is_asked || plan == RunPlan::free ? CellState::captured : CellState::extra;
            } else if (is_asked) {
                cell.state = CellState::missing;
                missing.push_back(position_name(position));
            }
            row.cells.push_back(cell);
        }
        if (plan == RunPlan::free) {
            judge_free(load, row);
        } else {
            row.complete = missing.empty();
            row.missing = no_capture_text(missing);
        }
        if (!row.complete)
            incomplete.push_back(load_label(row.load) + ": " + row.missing);
        matrix.rows.push_back(std::move(row));
    }

    // Without loads the incomplete list is empty too, so the loads are tested as well, or a run
    // with no captures would count as complete.
    matrix.complete = !loads.empty() && incomplete.empty();
    if (loads.empty()) {
        matrix.missing = "no capture";
    } else {
        for (std::size_t i = 0; i < incomplete.size(); ++i)
            matrix.missing += (i > 0 ? "; " : "") + incomplete[i];
    }
    return matrix;
}
