#pragma once
// Alignment adjustment: pure arithmetic. Depends on the settings struct's fixture dimensions and the
// shared text forms only; no Qt, no device code, no files.
//
// Conventions of the whole folder. Every vector (a bending, an adjuster's move, the upper grip's offset
// or tilt) is a complex number x + iy in the machine's coordinates: the probe's gauge coordinates with
// the probe unturned (0°), x toward the 0° gauge, y toward the 90° gauge. A direction is the vector's
// angle in degrees, counter-clockwise from x toward y, 0 up to 360.
//
// A bending vector is (eps_bx, eps_by) of axial_bending: x = (e0 - e180) / 2, y = (e90 - e270) / 2,
// so it points toward the side of the probe that is stretched most. In the amplifier's unit.

#include <complex>

/// A vector in the machine's plane, x + iy.
using Planar = std::complex<double>;

/// One vector per measuring plane.
struct PlanePair {
    Planar a; ///< plane A
    Planar b; ///< plane B
};

/// A vector as magnitude and direction.
struct PolarForm {
    double magnitude = 0.0;
    double toward_deg = 0.0; ///< 0 up to 360; 0 for the null vector
};

[[nodiscard]] PolarForm polar_form(Planar v);

/// The vector of `amount` toward `toward_deg`.
[[nodiscard]] Planar toward(double amount, double toward_deg);

/// A vector the gauges of a probe turned by `orientation_deg` in the grips (counter-clockwise, as a
/// capture's label gives it) see, in the machine's coordinates: turned forward by the orientation. Only
/// for the machine's part: the probe's own bending turns with the probe and is taken off before.
[[nodiscard]] Planar machine_from_gauges(Planar gauge_vector, double orientation_deg);

/// Length of both planes' vectors together: sqrt(|a|² + |b|²).
[[nodiscard]] double pair_norm(const PlanePair& p);

[[nodiscard]] PlanePair operator+(const PlanePair& x, const PlanePair& y);
[[nodiscard]] PlanePair operator-(const PlanePair& x, const PlanePair& y);
