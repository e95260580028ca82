#pragma once
// The simulated testing machine's load train: how its misalignment bends the probe. The probe between
// the two grips is a beam whose lower end the lower grip holds on the machine's axis and whose upper
// end the upper grip holds displaced by the upper grip's offset and turned by its tilt (both vectors in
// the machine's coordinates: x toward the 0° gauge of the unturned probe, y toward its 90° gauge). The
// grips are not rigid: each holds the probe's end against turning through a rotational stiffness k,
// which the alignment tool's rigid-grip model doesn't know of. The grips bite with the load (wedge
// grips), so the bending the misalignment forces on the probe grows in proportion to the axial strain
// and is the beam's own at FULL_GRIP_AXIAL.
//
// The adjusters of the machine's alignment fixture move the upper grip: the concentricity adjuster
// shifts it sideways (mm), the angularity adjuster tilts it (degrees; toward a direction: its axis,
// followed upward, leans that way) about a pivot PIVOT_HEIGHT_MM above its face, which swings the face
// the other way by PIVOT_HEIGHT_MM times the tilt.
//
// Plain values and functions on the standard library only, so that a test anywhere can compute what
// the simulated machine does.

#include <array>
#include <cmath>
#include <cstddef>
#include <numbers>

namespace load_train {

inline constexpr double FREE_LENGTH_MM = 200.0; ///< L, between the grip faces
inline constexpr std::array<double, 2> PLANE_HEIGHTS_MM{70.0,
                                                        130.0}; ///< planes A, B above the lower grip face
inline constexpr double GAUGE_RADIUS_MM = 6.35;                 ///< gauge surface from the probe's axis
inline constexpr double PIVOT_HEIGHT_MM = 50.0; ///< angularity pivot above the upper grip face
/// EI / (k L): the grips' rotational compliance against the probe's bending stiffness; 0 is rigid.
inline constexpr double GRIP_FLEXIBILITY = 0.04;
/// The axial strain (µε) at which the grips hold the probe fully.
inline constexpr double FULL_GRIP_AXIAL = 1600.0;

struct Vector {
    double x = 0.0;
    double y = 0.0;
};

/// How far the adjusters have been moved from where the machine was found, each the sum of its moves.
struct Adjusters {
    Vector concentricity_mm;
    Vector angularity_deg;
};

/// A move of `amount` toward `toward_deg`.
[[nodiscard]] inline Vector toward(double amount, double toward_deg) {
    const double radians = toward_deg * std::numbers::pi / 180.0;
    return {amount * std::cos(radians), amount * std::sin(radians)};
}

/// The probe's bending at a plane per unit of upper-grip offset (per mm) and per unit of its tilt (per
/// radian), in strain at full grip. The deflection u = a1 z + a2 z² + a3 z³ meets u(0) = 0, the lower
/// grip's spring u'(0) = r L u''(0), u(L) = offset and the upper grip's spring u'(L) - tilt = -r L u''(L);
/// the bending vector points to the stretched side, away from the curvature: b = -c u''.
struct PlaneResponse {
    double per_offset_mm;
    double per_tilt_rad;
};

[[nodiscard]] inline PlaneResponse plane_response(std::size_t plane) {
    const double L = FREE_LENGTH_MM;
    const double r = GRIP_FLEXIBILITY;
    const double z = PLANE_HEIGHTS_MM[plane];
    // a1 = 2 r L a2 from the lower spring; the two upper conditions then give a2 and a3 (Cramer's rule):
    //   (2 r L² + L²) a2 + L³ a3 = offset
    //   (2 r L + 2 L + 2 r L) a2 + (3 L² + 6 r L²) a3 = tilt
    const double m11 = 2.0 * r * L * L + L * L;
    const double m12 = L * L * L;
    const double m21 = 4.0 * r * L + 2.0 * L;
    const double m22 = 3.0 * L * L + 6.0 * r * L * L;
    const double det = m11 * m22 - m12 * m21;
    const auto curvature = [&](double offset, double tilt) {
        const double a2 = (offset * m22 - m12 * tilt) / det;
        const double a3 = (m11 * tilt - m21 * offset) / det;
        return 2.0 * a2 + 6.0 * a3 * z;
    };
    return {-GAUGE_RADIUS_MM * curvature(1.0, 0.0), -GAUGE_RADIUS_MM * curvature(0.0, 1.0)};
}

/// The change of the frame's bending at `plane` per unit axial strain that the adjusters' moves make.
[[nodiscard]] inline Vector bending_change_per_axial(std::size_t plane, const Adjusters& moved) {
    const PlaneResponse response = plane_response(plane);
    const double rad = std::numbers::pi / 180.0;
    const Vector tilt{moved.angularity_deg.x * rad, moved.angularity_deg.y * rad};
    const Vector offset{moved.concentricity_mm.x - PIVOT_HEIGHT_MM * tilt.x,
                        moved.concentricity_mm.y - PIVOT_HEIGHT_MM * tilt.y};
    const double per_axial = 1e6 / FULL_GRIP_AXIAL; // strain at full grip to bending per µε of axial strain
    return {per_axial * (response.per_offset_mm * offset.x + response.per_tilt_rad * tilt.x),
            per_axial * (response.per_offset_mm * offset.y + response.per_tilt_rad * tilt.y)};
}

} // namespace load_train
