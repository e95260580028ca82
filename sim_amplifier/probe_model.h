#pragma once
// The numbers behind the simulated probe: its load program, the gauges' bonding offsets, the load
// frame's misalignment and the probe's own bending per plane, and the gauge noise; and the noise-free
// gauge strains they give, also after the alignment fixture's adjusters have been moved (load_train.h). Plain
// values and functions on the standard library only, so a test anywhere can compute what a verification run
// on the simulator must find. Strains in the amplifier's unit (µε); angles in degrees, counter-clockwise from
// the 0° gauge (+x) toward the 90° gauge (+y).

#include "load_train.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numbers>

namespace probe_model {

/// Standard deviation of the noise each gauge value carries, drawn from a generator seeded with
/// NOISE_SEED at load and at every reset.
inline constexpr double GAUGE_NOISE_SIGMA = 2.0;
inline constexpr std::uint32_t NOISE_SEED = 86;

// The load program, repeated from the library clock's zero (its first call): the axial strain holds each
// level for LOAD_HOLD_S, long enough to zero and capture, then ramps smoothly (half a cosine) to the
// next one in LOAD_RAMP_UP_S; after the highest it ramps back to no load in LOAD_RAMP_DOWN_S.
inline constexpr std::array<double, 4> LOAD_LEVELS{0.0, 800.0, 1600.0, 2400.0};
inline constexpr double LOAD_HOLD_S = 12.0;
inline constexpr double LOAD_RAMP_UP_S = 3.0;
inline constexpr double LOAD_RAMP_DOWN_S = 6.0;
inline constexpr double LOAD_PERIOD_S = static_cast<double>(LOAD_LEVELS.size()) * LOAD_HOLD_S +
                                        static_cast<double>(LOAD_LEVELS.size() - 1) * LOAD_RAMP_UP_S +
                                        LOAD_RAMP_DOWN_S; // 63 s

/// Seconds into each period at which the plateau of LOAD_LEVELS[level] begins; it lasts LOAD_HOLD_S.
[[nodiscard]] constexpr double plateau_start_s(std::size_t level) {
    return static_cast<double>(level) * (LOAD_HOLD_S + LOAD_RAMP_UP_S);
}

/// How far the probe may be turned in the grips, counter-clockwise as seen in its gauge coordinates.
inline constexpr std::array<int, 4> ORIENTATIONS_DEG{0, 90, 180, 270};

[[nodiscard]] constexpr bool is_orientation(int degrees) {
    for (const int o : ORIENTATIONS_DEG)
        if (o == degrees)
            return true;
    return false;
}

/// One measuring plane. The frame's misalignment bends the probe in proportion to the axial strain in a
/// direction fixed to the machine (as found, before any adjuster is moved: the load train's offset and
/// tilt that give these are `found_misalignment()` below); the probe's own bending grows with it in a
/// direction fixed to the probe, so turning the probe in the grips turns only the frame's part as the gauges
/// see it. The frame's part belongs to the height the plane stands at with the probe upright (plane A
/// upper, B lower): inverted, a plane sees the other plane's (see inverted_frame_bending).
struct Plane {
    std::array<double, 4> offsets; ///< bonding offsets of the gauges at 0°, 90°, 180°, 270°, µε
    double frame_gain;             ///< frame bending per unit axial strain
    double frame_deg;              ///< its direction in the machine's coordinates (the gauges' at 0°)
    double probe_gain;             ///< probe bending per unit axial strain
    double probe_deg;              ///< its direction in the gauge coordinates
    std::size_t height;            ///< its place in the load train: index into load_train::PLANE_HEIGHTS_MM
};

inline constexpr Plane PLANE_A{{120.0, -85.0, 70.0, -150.0}, 0.035, 75.0, 0.012, 300.0, 0};
inline constexpr Plane PLANE_B{{-60.0, 210.0, -175.0, 95.0}, 0.05, 150.0, 0.008, 20.0, 1};
/// Plane A on channels 1-4, plane B on 5-8.
inline constexpr std::array<Plane, 2> PLANES{PLANE_A, PLANE_B};

struct Bending {
    double x; ///< along the 0°-180° gauge axis
    double y; ///< along the 90°-270° gauge axis
};

[[nodiscard]] inline bool is_moved(const load_train::Adjusters& a) {
    return a.concentricity_mm.x != 0.0 || a.concentricity_mm.y != 0.0 || a.angularity_deg.x != 0.0 ||
           a.angularity_deg.y != 0.0;
}

/// The frame's part of the bending in gauge coordinates with the probe turned by `orientation_deg`:
/// the machine's vector turned back by the orientation. With the adjusters `moved`, the load train's
/// answer to them is added to the machine's vector first.
[[nodiscard]] inline Bending frame_bending(const Plane& plane, double axial, double orientation_deg,
                                           const load_train::Adjusters& moved = {}) {
    const double magnitude = plane.frame_gain * axial;
    const double radians = (plane.frame_deg - orientation_deg) * std::numbers::pi / 180.0;
    const Bending found{magnitude * std::cos(radians), magnitude * std::sin(radians)};
    if (!is_moved(moved))
        return found;
    const load_train::Vector change = load_train::bending_change_per_axial(plane.height, moved);
    const double back = -orientation_deg * std::numbers::pi / 180.0;
    return {found.x + axial * (change.x * std::cos(back) - change.y * std::sin(back)),
            found.y + axial * (change.x * std::sin(back) + change.y * std::cos(back))};
}

/// The load train's misalignment as found, at the upper grip's face: the offset (mm) and the tilt
/// (degrees) that bend the planes by their frame_gain toward their frame_deg (see load_train.h).
[[nodiscard]] inline load_train::Adjusters found_misalignment() {
    const load_train::PlaneResponse a = load_train::plane_response(PLANE_A.height);
    const load_train::PlaneResponse b = load_train::plane_response(PLANE_B.height);
    const double det = a.per_offset_mm * b.per_tilt_rad - a.per_tilt_rad * b.per_offset_mm;
    const double strain = load_train::FULL_GRIP_AXIAL * 1e-6;
    const load_train::Vector fa = load_train::toward(PLANE_A.frame_gain * strain, PLANE_A.frame_deg);
    const load_train::Vector fb = load_train::toward(PLANE_B.frame_gain * strain, PLANE_B.frame_deg);
    const double deg = 180.0 / std::numbers::pi;
    return {{(b.per_tilt_rad * fa.x - a.per_tilt_rad * fb.x) / det,
             (b.per_tilt_rad * fa.y - a.per_tilt_rad * fb.y) / det},
            {deg * (a.per_offset_mm * fb.x - b.per_offset_mm * fa.x) / det,
             deg * (a.per_offset_mm * fb.y - b.per_offset_mm * fa.y) / det}};
}

/// The frame's part in gauge coordinates with the probe turned end over end ("inverted") about the line
/// through its 0° and 180° gauges, then turned by `orientation_deg` from its 0° gauge toward its 90°
/// gauge: the plane stands at the height of `other`, the plane that stands there upright, and its 90°
/// and 270° gauges face the other way, so it sees that height's vector mirrored across the 0°-180°
/// line, (x, y) -> (x, -y), then turned back by the orientation.
/// With the adjusters `moved`, the load train's answer to them is added to that height's vector first.
[[nodiscard]] inline Bending inverted_frame_bending(const Plane& other, double axial, double orientation_deg,
                                                    const load_train::Adjusters& moved = {}) {
    const double magnitude = other.frame_gain * axial;
    const double radians = (-other.frame_deg - orientation_deg) * std::numbers::pi / 180.0;
    const Bending found{magnitude * std::cos(radians), magnitude * std::sin(radians)};
    if (!is_moved(moved))
        return found;
    // The change in the machine's coordinates, mirrored across the 0°-180° line, then turned back.
    const load_train::Vector change = load_train::bending_change_per_axial(other.height, moved);
    const double back = -orientation_deg * std::numbers::pi / 180.0;
    const double cx = change.x;
    const double cy = -change.y;
    return {found.x + axial * (cx * std::cos(back) - cy * std::sin(back)),
            found.y + axial * (cx * std::sin(back) + cy * std::cos(back))};
}

/// The probe's own part of the bending, whatever its orientation.
[[nodiscard]] inline Bending probe_bending(const Plane& plane, double axial) {
    const double magnitude = plane.probe_gain * axial;
    const double radians = plane.probe_deg * std::numbers::pi / 180.0;
    return {magnitude * std::cos(radians), magnitude * std::sin(radians)};
}

/// The whole bending the gauges see, offsets not included.
[[nodiscard]] inline Bending plane_bending(const Plane& plane, double axial, double orientation_deg,
                                           const load_train::Adjusters& moved = {}) {
    const Bending f = frame_bending(plane, axial, orientation_deg, moved);
    const Bending s = probe_bending(plane, axial);
    return {f.x + s.x, f.y + s.y};
}

/// Noise-free readings of the plane's gauges at 0°, 90°, 180°, 270°: axial strain, offset and the
/// bending component along the gauge's direction.
[[nodiscard]] inline std::array<double, 4> plane_gauges(const Plane& plane, double axial,
                                                        double orientation_deg,
                                                        const load_train::Adjusters& moved = {}) {
    const Bending b = plane_bending(plane, axial, orientation_deg, moved);
    return {axial + plane.offsets[0] + b.x, axial + plane.offsets[1] + b.y, axial + plane.offsets[2] - b.x,
            axial + plane.offsets[3] - b.y};
}

/// Noise-free readings of plane PLANES[`plane`] with the probe inverted (see inverted_frame_bending).
[[nodiscard]] inline std::array<double, 4> inverted_plane_gauges(std::size_t plane, double axial,
                                                                 double orientation_deg,
                                                                 const load_train::Adjusters& moved = {}) {
    const Plane& p = PLANES[plane];
    const Bending f = inverted_frame_bending(PLANES[1 - plane], axial, orientation_deg, moved);
    const Bending s = probe_bending(p, axial);
    const Bending b{f.x + s.x, f.y + s.y};
    return {axial + p.offsets[0] + b.x, axial + p.offsets[1] + b.y, axial + p.offsets[2] - b.x,
            axial + p.offsets[3] - b.y};
}

/// Noise-free frame: plane A's gauges, then plane B's, as the amplifier sends them; with the probe
/// upright, or turned end over end when `inverted`, and the adjusters `moved`.
[[nodiscard]] inline std::array<double, 8> frame_gauges(double axial, double orientation_deg,
                                                        bool inverted = false,
                                                        const load_train::Adjusters& moved = {}) {
    std::array<double, 8> frame{};
    for (std::size_t plane = 0; plane < PLANES.size(); ++plane) {
        const std::array<double, 4> gauges = inverted
                                                 ? inverted_plane_gauges(plane, axial, orientation_deg, moved)
                                                 : plane_gauges(PLANES[plane], axial, orientation_deg, moved);
        for (std::size_t gauge = 0; gauge < gauges.size(); ++gauge)
            frame[plane * gauges.size() + gauge] = gauges[gauge];
    }
    return frame;
}

} // namespace probe_model
