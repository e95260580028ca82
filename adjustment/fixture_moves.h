#pragma once
// Alignment adjustment: the fixture's adjusters. The concentricity adjuster shifts the upper grip
// sideways; the angularity adjuster tilts it about a pivot `pivot_height_mm` above its face, so a tilt
// t also swings the face by -pivot_height * t (toward the opposite side). Amounts are counted in the
// adjuster's unit: mm or degrees, or turns of its screws, each screw moving the adjuster toward its
// own direction when turned in.

#include "adjustment_fixture.h"
#include "response_matrix.h"

#include <optional>
#include <string>
#include <vector>

/// The units both adjusters are counted in.
struct AdjusterUnits {
    AdjusterSetup concentricity;
    AdjusterSetup angularity;
};

/// The fixture's units, or mm and degrees without a fixture.
[[nodiscard]] AdjusterUnits adjuster_units(const std::optional<AdjustmentFixture>& fixture);

/// Concentricity: the upper grip's shift in mm per unit of `setup` (1 for mm, the pitch for turns).
[[nodiscard]] double offset_mm_per_unit(const AdjusterSetup& setup);

/// Angularity: the upper grip's tilt in radians per unit of `setup` (pi/180 for degrees, pitch over
/// lever radius for turns).
[[nodiscard]] double tilt_rad_per_unit(const AdjusterSetup& setup);

/// The rigid-grip model's influence matrix in the fixture's units (clamped_beam.h).
[[nodiscard]] ResponseMatrix model_response(const AdjustmentFixture& fixture);

/// One screw's share of a move.
struct ScrewTurn {
    std::string name;
    double turns = 0.0; ///< turned in, never negative
};

/// A move of `turns` (a vector in turns) split onto the two screws whose directions enclose it, each
/// turned in; one screw when the move points its way (within rounding), none for a null move. Empty
/// when the setup has no screws that enclose the direction.
[[nodiscard]] std::vector<ScrewTurn> screw_turns(const AdjusterSetup& setup, Planar turns);
