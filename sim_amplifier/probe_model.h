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
/// see it.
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

/// Noise-free frame: plane A's gauges, then plane B's, as the amplifier sends them.
[[nodiscard]] inline std::array<double, 8> frame_gauges(double axial, double orientation_deg,
                                                        const load_train::Adjusters& moved = {}) {
    std::array<double, 8> frame{};
    for (std::size_t plane = 0; plane < PLANES.size(); ++plane) {
        const std::array<double, 4> gauges = plane_gauges(PLANES[plane], axial, orientation_deg, moved);
        for (std::size_t gauge = 0; gauge < gauges.size(); ++gauge)
            frame[plane * gauges.size() + gauge] = gauges[gauge];
    }
    return frame;
}

} // namespace probe_model
