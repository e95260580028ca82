#pragma once
// The run plans an operator chooses from, and how far a run has come with its plan: a matrix of loads
// (as captured) by positions (which end of the probe up, how far turned) with what is captured and
// what is missing.

#include "capture.h"
#include "capture_positions.h"

#include <array>
#include <string>
#include <vector>

enum class RunPlan {
    free,                   ///< any captures; each load needs one pair of opposite orientations
    deg_0_180,              ///< upright at 0° and 180°
    deg_0_90_180_270,       ///< upright at 0°, 90°, 180° and 270°
    upright_inverted_0_180, ///< upright and inverted, each at 0° and 180°
};

/// In the order the dialog offers them, the default first.
inline constexpr std::array<RunPlan, 4> RUN_PLANS{RunPlan::free, RunPlan::deg_0_180,
                                                  RunPlan::deg_0_90_180_270, RunPlan::upright_inverted_0_180};

/// "Free", "0° and 180°", "0°, 90°, 180°, 270°", "Upright and inverted, each at 0° and 180°".
[[nodiscard]] std::string plan_name(RunPlan plan);

/// The positions a plan asks for at every load, in its order; none for the free plan.
[[nodiscard]] std::vector<Position> plan_positions(RunPlan plan);

enum class CellState {
    captured, ///< asked for and captured
    missing,  ///< asked for, not captured
    extra,    ///< captured though the plan does not ask for it (kept, shown, not needed)
    open,     ///< neither asked for nor captured
};

struct PlanCell {
    CellState state = CellState::open;
    int captures = 0;       ///< captures at this load and position
    int latest_capture = 0; ///< number of the latest; 0 without one
};

struct PlanRow {
    std::string load;
    std::vector<PlanCell> cells; ///< one per column of the matrix
    bool complete = false;
    std::string missing; ///< what this load still needs ("no 180° capture"); empty when complete
};

/// A plan's matrix over a run's captures.
struct PlanMatrix {
    RunPlan plan = RunPlan::free;
    /// Columns: the plan's positions, then any other position captured, each in the order upright
    /// before inverted, then by orientation.
    std::vector<Position> positions;
    std::vector<PlanRow> rows; ///< loads in the order first captured
    /// Every load complete, and at least one load captured.
    bool complete = false;
    /// Empty when complete; else each incomplete load with what it needs, "10 kN: no 180° capture",
    /// joined by "; ", or "no capture" before the first.
    std::string missing;
};

/// The free plan asks each load for one pair of opposite orientations with the same end up (0/180 or
/// 90/270, upright or inverted); a load without one needs the partners of what it has ("no 180° or
/// 270° capture"). The other plans ask each load for every position of the plan.
[[nodiscard]] PlanMatrix plan_matrix(RunPlan plan, const std::vector<Capture>& captures);
