#pragma once
// What a probe between two grips physically shows, written here from the beam's end conditions, not
// from the adjustment library: the probe is an elastic beam whose ends the grips hold. Its deflection
// u(z) is the cubic (no load along its length) that meets the four end conditions the grips impose,
// found by solving those conditions; each gauge reads the axial strain less c times the curvature
// along the gauge's outward direction (the fibres on the inside of a bend shorten).

#include "axial_bending.h"
#include "plane_pair.h"

#include <array>
#include <cmath>
#include <complex>
#include <numbers>
#include <utility>

namespace probe_in_grips {

constexpr double RAD_PER_DEG = std::numbers::pi / 180.0;

/// A 4×4 linear system by Gaussian elimination with partial pivoting.
inline std::array<double, 4> solve4(std::array<std::array<double, 5>, 4> m) {
    for (std::size_t col = 0; col < 4; ++col) {
        std::size_t pivot = col;
        for (std::size_t r = col + 1; r < 4; ++r)
            if (std::fabs(m[r][col]) > std::fabs(m[pivot][col]))
                pivot = r;
        std::swap(m[col], m[pivot]);
        for (std::size_t r = 0; r < 4; ++r) {
            if (r == col)
                continue;
            const double f = m[r][col] / m[col][col];
            for (std::size_t c = col; c < 5; ++c)
                m[r][c] -= f * m[col][c];
        }
    }
    return {m[0][4] / m[0][0], m[1][4] / m[1][1], m[2][4] / m[2][2], m[3][4] / m[3][3]};
}

/// The probe held rigidly: the lower grip face at z = 0 on the axis and straight, the upper grip face
/// at z = length displaced by `offset_mm` and with the slope `tilt_rad` (both x + iy, machine
/// coordinates). Lengths in mm.
struct RigidGrips {
    double length_mm;
    double gauge_radius_mm;
    Planar offset_mm;
    Planar tilt_rad;

    /// Coefficients a0..a3 of u = a0 + a1 z + a2 z² + a3 z³ for one component.
    [[nodiscard]] std::array<double, 4> cubic(double end_offset, double end_slope) const {
        const double L = length_mm;
        return solve4({{{1, 0, 0, 0, 0},                        // u(0) = 0
                        {0, 1, 0, 0, 0},                        // u'(0) = 0
                        {1, L, L * L, L * L * L, end_offset},   // u(L) = offset
                        {0, 1, 2 * L, 3 * L * L, end_slope}}}); // u'(L) = tilt
    }

    /// The curvature u''(z), x + iy, per mm.
    [[nodiscard]] Planar curvature(double z_mm) const {
        const auto x = cubic(offset_mm.real(), tilt_rad.real());
        const auto y = cubic(offset_mm.imag(), tilt_rad.imag());
        return {2 * x[2] + 6 * x[3] * z_mm, 2 * y[2] + 6 * y[3] * z_mm};
    }

    /// The four gauges (0°, 90°, 180°, 270°) at height `z_mm`, in µε, with the probe carrying `axial`.
    [[nodiscard]] std::array<double, 4> gauges_microstrain(double z_mm, double axial) const {
        const Planar k = curvature(z_mm);
        std::array<double, 4> e{};
        for (std::size_t i = 0; i < 4; ++i) {
            const Planar outward = std::polar(1.0, 90.0 * static_cast<double>(i) * RAD_PER_DEG);
            const double along = k.real() * outward.real() + k.imag() * outward.imag();
            e[i] = axial - 1e6 * gauge_radius_mm * along;
        }
        return e;
    }

    /// Each plane's bending vector as the program decomposes those gauges.
    [[nodiscard]] PlanePair bending(double za_mm, double zb_mm, double axial = 1600.0) const {
        const auto at = [&](double z) {
            const auto e = gauges_microstrain(z, axial);
            const BendingResult r = axial_bending(e[0], e[1], e[2], e[3]);
            return Planar{r.eps_bx, r.eps_by};
        };
        return {at(za_mm), at(zb_mm)};
    }
};

} // namespace probe_in_grips
