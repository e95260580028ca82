#pragma once
// The strains a probe in a slightly misaligned load frame delivers while the load cycles.

#include <array>
#include <cstdint>
#include <random>

/// One frame: plane A gauges at 0°, 90°, 180°, 270°, then plane B in the same order; strain units.
using Frame = std::array<double, 8>;

/// Axial strain cycles between about 0 and 2500 with a period of 24 s. Each plane's bending is a
/// concentric part (fixed) plus an angular part that grows with the load and drifts slowly, so the
/// planes differ in size and direction and wander through several alignment classes. Each gauge adds
/// a little noise. Not thread-safe: the caller serialises access.
class ProbeSignal {
public:
    explicit ProbeSignal(std::uint32_t seed = 86);

    /// The frame at `t_s` seconds of the simulation's clock; draws fresh noise on every call.
    [[nodiscard]] Frame frame_at(double t_s);

private:
    std::mt19937 noise_source_;
    std::normal_distribution<double> gauge_noise_;
};
