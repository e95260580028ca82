#pragma once
// The settings struct's part for the alignment adjustment: the load train's and the alignment
// fixture's dimensions, as the optional `adjustment:` group of the configuration gives them. Plain
// values; depends on nothing beyond the standard library.
//
// Directions are in the machine's coordinates, which are the probe's gauge coordinates with the probe
// unturned (0°): degrees counter-clockwise from the 0° gauge toward the 90° gauge, seen from above.

#include <string>
#include <vector>

/// What an adjuster's amounts are counted in.
enum class AdjusterUnit {
    millimetre, ///< concentricity only: the upper grip's sideways move
    degree,     ///< angularity only: the upper grip's tilt
    turn,       ///< turns of the adjuster's screws, of the pitch and (for a tilt) lever below
};

/// One screw of an adjuster: turned in, it moves the adjuster toward `toward_deg`.
struct AdjusterScrew {
    std::string name;        ///< as written on the fixture ("C1")
    double toward_deg = 0.0; ///< direction of the move (concentricity) or tilt (angularity) it makes
};

/// How an adjuster is worked and counted.
struct AdjusterSetup {
    AdjusterUnit unit = AdjusterUnit::millimetre;
    double pitch_mm = 0.0; ///< travel per turn of a screw, mm (unit turn only)
    double lever_radius_mm =
        0.0; ///< angularity in turns: distance from the pivot to where the screws push, mm
    std::vector<AdjusterScrew> screws; ///< unit turn only, file order; no gap of 180° or more between them
};

/// The dimensions the rigid-grip model and the fixture conversion need. Lengths in mm.
struct AdjustmentFixture {
    double free_length_mm = 0.0;    ///< L: between the lower and the upper grip face
    double plane_a_height_mm = 0.0; ///< zA: plane A's gauges above the lower grip face, 0 < zA < L
    double plane_b_height_mm = 0.0; ///< zB: plane B's gauges above the lower grip face, zB != zA
    double gauge_radius_mm = 0.0;   ///< c: the gauges' surface from the probe's axis
    double pivot_height_mm = 0.0;   ///< the angularity adjuster's pivot above the upper grip face
    double strain_per_unit = 1e-6;  ///< strain of one unit of the amplifier's readings (1e-6: µε)
    AdjusterSetup concentricity{AdjusterUnit::millimetre, 0.0, 0.0, {}};
    AdjusterSetup angularity{AdjusterUnit::degree, 0.0, 0.0, {}};
};
