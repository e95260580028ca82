#pragma once
// What a probe in a testing machine physically shows, for the tests of the separations and their
// uncertainty: the frame bends the probe by a vector fixed to the machine at each height, the probe
// bends by its own vector per plane, fixed to the probe. Gauges are placed in 3-D and the pose (which
// end up, how far turned) is a rotation, so the tests never borrow the separation's algebra.

#include "capture.h"

#include <array>
#include <cmath>
#include <numbers>

namespace probe_truth {

struct Vec2 {
    double x = 0.0;
    double y = 0.0;
};

/// The frame's bending at the upper and lower heights in the machine's coordinates (x toward the
/// upright probe's 0° gauge at 0°, y toward its 90° gauge), and the probe's own per plane in its gauge
/// coordinates. `sensitivity_*` scales what a plane's gauges read of the bending (1: exact gauges).
struct Truth {
    double axial = 0.0;
    Vec2 frame_upper;
    Vec2 frame_lower;
    Vec2 probe_a;
    Vec2 probe_b;
    double sensitivity_a = 1.0;
    double sensitivity_b = 1.0;
};

/// Machine position of a point given in the probe's coordinates (gauge direction in x, y; plane
/// A at z = +1, B at z = -1), for the probe upright or turned end over end about its 0°-180° gauge
/// line (x), then turned by `orientation_deg` about the load axis.
inline std::array<double, 3> placed(std::array<double, 3> p, ProbeEnd end, int orientation_deg) {
    if (end == ProbeEnd::inverted) // 180° about x: y and z change sign
        p = {p[0], -p[1], -p[2]};
    // About the load axis, turned from the 0° gauge toward the 90° gauge as the gauges face upward:
    // inverted, that face points down, so the turn is the other way round seen from above.
    const double sense = end == ProbeEnd::inverted ? -1.0 : 1.0;
    const double t = sense * orientation_deg * std::numbers::pi / 180.0;
    return {std::cos(t) * p[0] - std::sin(t) * p[1], std::sin(t) * p[0] + std::cos(t) * p[1], p[2]};
}

/// The four gauges (0°, 90°, 180°, 270°) of plane A (`plane_a`) or B in a pose.
inline std::array<double, 4> gauges(const Truth& t, bool plane_a, ProbeEnd end, int orientation_deg) {
    std::array<double, 4> g{};
    const Vec2 own = plane_a ? t.probe_a : t.probe_b;
    const double sensitivity = plane_a ? t.sensitivity_a : t.sensitivity_b;
    for (int i = 0; i < 4; ++i) {
        const double a = i * std::numbers::pi / 2.0;
        const std::array<double, 3> at =
            placed({std::cos(a), std::sin(a), plane_a ? 1.0 : -1.0}, end, orientation_deg);
        const Vec2 frame = at[2] > 0 ? t.frame_upper : t.frame_lower;
        const double bending = frame.x * at[0] + frame.y * at[1] + own.x * std::cos(a) + own.y * std::sin(a);
        g[static_cast<std::size_t>(i)] = t.axial + sensitivity * bending;
    }
    return g;
}

} // namespace probe_truth
