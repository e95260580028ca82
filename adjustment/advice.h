#pragma once
// Alignment adjustment: the advice, the moves that bring both planes' machine bending to zero from
// where the adjusters stand now, in words. From the rigid-grip model until trial moves exist, then from
// the learned matrix.
//
// The words: "Concentricity: move 0.042 mm toward 75°. Angularity: tilt 0.013° toward 150°." With
// screws, "Concentricity: turn screw C1 in by 0.84 turns and screw C2 in by 0.22 turns." Amounts as
// the text shows them: mm and degrees with three decimals, turns with two, directions in whole degrees.

#include "fixture_moves.h"
#include "plane_pair.h"
#include "response_matrix.h"

#include <optional>
#include <string>

enum class AdviceBasis {
    model,   ///< the rigid-grip model of the configured fixture
    learned, ///< the matrix learned from trial moves
};

struct Advice {
    AdviceBasis basis = AdviceBasis::model;
    AdjusterMoves moves; ///< exact, in the adjusters' units
    PlanePair
        expected_after; ///< the machine bending the matrix expects after the moves as the text gives them
};

/// The advice from `response` for the machine bending `now`. Nothing when the matrix is singular.
[[nodiscard]] std::optional<Advice> advise(const ResponseMatrix& response, AdviceBasis basis,
                                           const PlanePair& now, const AdjusterUnits& units);

/// A move as the advice's text gives it: amount and direction rounded, or, with screws, each screw's
/// turns rounded.
[[nodiscard]] Planar move_as_shown(const AdjusterSetup& setup, Planar move);

/// "Concentricity: move 0.042 mm toward 75°. Angularity: tilt 0.013° toward 150°."
[[nodiscard]] std::string advice_text(const Advice& advice, const AdjusterUnits& units);

/// "Expected afterwards: plane A 1.2 (0.08 %), plane B 0.9 (0.06 %)." with each plane's axial strain.
[[nodiscard]] std::string expected_text(const Advice& advice, double axial_a, double axial_b);
