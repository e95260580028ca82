#pragma once
// Alignment adjustment: the influence matrix learned from the frame itself. Real load trains are never
// rigid, so the matrix of the rigid-grip model is only close. As a two-plane balancer learns a rotor,
// the operator makes a trial move of each adjuster by a known amount toward a known direction and
// captures the bending after it; the changes give the matrix's columns.
//
// Every capture counts: the matrix is the least-squares fit of
//     bending_i = b0 + K · position_i
// over the baseline and every capture after a move (position_i: the adjusters' moves summed since the
// baseline; b0 fitted too). With the baseline and one trial of each adjuster this is exactly the
// two-plane balancer's solution; each later correction and its measured effect adds an equation, so
// the readings' noise averages out and the order of the moves doesn't matter. A Broyden-style update
// would correct the matrix only along the latest move and weigh that one noisy capture fully; the
// fit keeps every move's information at the cost of a 2×2 solve.
//
// The fit is refused, with the reason and what to do, when a trial move changed the bending by no more
// than a few times the readings' scatter, or when the two adjusters changed the planes in nearly the
// same proportion.

#include "plane_pair.h"
#include "response_matrix.h"

#include <optional>
#include <string>
#include <vector>

enum class Adjuster { concentricity, angularity };

/// A capture's machine bending (each plane's bending less the probe's own, in the machine's
/// coordinates) with the scatter of its readings (bending_scatter, per plane).
struct BendingCapture {
    PlanePair machine_bending;
    double scatter_a = 0.0;
    double scatter_b = 0.0;
};

/// The moves made since the previous capture, and the capture after them.
struct AdjustmentStep {
    AdjusterMoves moves;
    bool trial = false; ///< a trial move: one adjuster alone, made to learn its effect
    BendingCapture after;
};

/// The adjustment so far: the baseline capture, then each step in order.
struct AdjustmentHistory {
    BendingCapture baseline;
    std::vector<AdjustmentStep> steps;
};

/// Where the adjusters stand after all steps, against the baseline.
[[nodiscard]] AdjusterMoves position_of(const AdjustmentHistory& history);

/// When a learned matrix is refused.
struct LearningLimits {
    double min_effect_in_scatters =
        3.0; ///< a trial's change of bending over the larger scatter of its captures
    double max_column_likeness = 0.98; ///< column_likeness above this: the adjusters can't be told apart
};

enum class LearningState {
    needs_trials, ///< no trial move of one adjuster yet
    refused,      ///< trial moves there, but they can't be used
    learned,
};

struct LearnedResponse {
    LearningState state = LearningState::needs_trials;
    ResponseMatrix response; ///< when learned
    std::string message;     ///< when not learned: why, and what to do, for the operator
    int captures_fitted = 0; ///< when learned: the baseline and every capture after a move
};

[[nodiscard]] LearnedResponse learn_response(const AdjustmentHistory& history,
                                             const LearningLimits& limits = {});
