#pragma once
// Alignment adjustment: the C and S components of the machine's bending, and a vector's figures as
// the operator reads them.
//
// With both grips rigid, a bending the probe sees in the same direction at both planes (a C-shaped
// bend) comes mainly from angularity, one pointing in opposite directions at the two planes (an
// S-shaped bend) mainly from concentricity. An offset of the upper grip alone bends the probe into an
// S that is pure when the planes sit symmetrically about the middle of the free length (zA + zB = L);
// a tilt gives mostly C with some S (see clamped_beam.h).

#include "plane_pair.h"

/// C = (bA + bB) / 2 and S = (bA - bB) / 2, so that bA = C + S and bB = C - S.
struct ScComponents {
    Planar c;
    Planar s;
};

/// `machine_bending`: each plane's bending less the probe's own (the machine's part, in the machine's
/// coordinates).
[[nodiscard]] ScComponents sc_components(const PlanePair& machine_bending);

/// A bending vector as shown: magnitude, direction and percent of the axial strain.
struct VectorFigures {
    double magnitude = 0.0;
    double toward_deg = 0.0;
    double percent = 0.0; ///< magnitude over |axial|, percent; the divisor floored as axial_bending does
};

[[nodiscard]] VectorFigures vector_figures(Planar v, double axial, double eps_min = 1e-6);

/// The scatter of a plane's bending readings from its gauges' standard deviations (at 0°, 90°, 180°,
/// 270°): the root mean square distance of a single reading's bending vector from the mean,
/// sqrt(s0² + s90² + s180² + s270²) / 2. Independent gauges of sigma 2 give 2.
[[nodiscard]] double bending_scatter(double sd0, double sd90, double sd180, double sd270);
