#pragma once
// Alignment adjustment: the influence matrix, how each plane's bending answers each adjuster.
//
// A move of an adjuster by an amount toward a direction is a vector (plane_pair.h), in the adjuster's
// own unit. Turning a move about the axis turns the bending it causes by the same angle, so one complex
// number per plane and adjuster holds both the gain and the angle between move and bending:
//     change of bending = K · moves,   K = [[k_Ac, k_Aa], [k_Bc, k_Ba]],
// as a two-plane balancer's influence coefficients hold a rotor's answer to trial weights.

#include "plane_pair.h"

#include <optional>

/// Both adjusters' moves, each a vector in its adjuster's unit.
struct AdjusterMoves {
    Planar concentricity;
    Planar angularity;
};

[[nodiscard]] AdjusterMoves operator+(const AdjusterMoves& x, const AdjusterMoves& y);

/// Bending per unit move, in the amplifier's unit: `a_by_concentricity` is plane A's bending per unit
/// of concentricity move, and so on.
struct ResponseMatrix {
    Planar a_by_concentricity;
    Planar a_by_angularity;
    Planar b_by_concentricity;
    Planar b_by_angularity;
};

/// The change of bending `moves` cause.
[[nodiscard]] PlanePair bending_change(const ResponseMatrix& k, const AdjusterMoves& moves);

/// The moves that change the bending by exactly `-bending`, bringing both planes to zero. Nothing
/// when the matrix is singular or not finite.
[[nodiscard]] std::optional<AdjusterMoves> moves_cancelling(const ResponseMatrix& k,
                                                            const PlanePair& bending);

/// How alike the two adjusters' effects are: |<kc, ka>| / (|kc| |ka|) of the columns kc = (k_Ac, k_Bc)
/// and ka = (k_Aa, k_Ba). 0 when they change the planes in wholly different proportions, 1 when in the
/// same (they can't be told apart and the matrix is singular); NaN for a null column. The condition
/// number of the matrix with its columns scaled to unit length is sqrt((1 + r) / (1 - r)).
[[nodiscard]] double column_likeness(const ResponseMatrix& k);
