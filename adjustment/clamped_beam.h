#pragma once
// Alignment adjustment: the rigid-grip model. The probe between two rigid grips is a beam clamped at
// both ends: the lower grip face at z = 0 holds it straight on the machine's axis, the upper grip face
// at z = L holds it at the upper grip's offset delta and with the upper grip's tilt theta (both vectors,
// see plane_pair.h). The tilt is the slope du/dz of the upper grip's axis followed upward: a tilt
// toward 150° leans the grip's top toward 150°, about its face.
//
// The beam's sideways deflection u(z), a cubic with u(0) = u'(0) = 0, u(L) = delta, u'(L) = theta, is
//     u(z) = (3 delta / L² - theta / L) z² + (theta / L² - 2 delta / L³) z³,
// its curvature
//     u''(z) = 6 delta / L² (1 - 2z/L) + 2 theta / L (3z/L - 1).
// Where the axis curves toward +x (u'' along +x) the fibres on the +x side lie on the inside of the
// bend and are shortened: the 0° gauge reads less than the 180° gauge, and the bending vector
// ((e0 - e180)/2, (e90 - e270)/2) points away from the curvature:
//     b(z) = -c u''(z) = -c [6 delta / L² (1 - 2z/L) + 2 theta / L (3z/L - 1)],
// c the gauges' distance from the axis. So an offset toward 0° stretches the 180° side near the lower
// grip (b toward 180° below mid-length) and the 0° side near the upper grip: an S. A tilt toward 0°
// stretches the 0° side below a third of L and the 180° side above it: mostly a C over the middle.
//
// Two planes at heights zA != zB give two equations for the two unknown vectors; their determinant is
// c² 12 (zB - zA) / L⁴, so both are recovered whenever the planes are at different heights.

#include "adjustment_fixture.h"
#include "plane_pair.h"

#include <optional>

/// The upper grip against the lower one, at the upper grip's face.
struct Misalignment {
    Planar offset_mm; ///< sideways offset delta, mm
    Planar tilt_rad;  ///< tilt theta, radians (small: tan theta = theta)
};

/// The bending both planes see from `misalignment` between rigid grips, in the amplifier's unit
/// (strain over `fixture.strain_per_unit`).
[[nodiscard]] PlanePair rigid_grip_bending(const AdjustmentFixture& fixture,
                                           const Misalignment& misalignment);

/// The misalignment that bends the planes by `machine_bending` between rigid grips. Nothing when the
/// planes are at one height (or the geometry is degenerate: L or c zero, a non-finite dimension).
[[nodiscard]] std::optional<Misalignment> misalignment_from(const AdjustmentFixture& fixture,
                                                            const PlanePair& machine_bending);
