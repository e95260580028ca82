#include "probe_signal.h"

#include <cmath>
#include <numbers>

namespace {
constexpr double TWO_PI = 2.0 * std::numbers::pi;
constexpr double DEGREE = std::numbers::pi / 180.0;

constexpr double LOAD_PERIOD_S = 24.0;
constexpr double PEAK_AXIAL = 2500.0;
constexpr double GAUGE_NOISE_SIGMA = 2.0;

// Bending of one plane: a concentric offset that is there at any load, plus an angular misalignment
// whose bending grows with the axial strain; its gain drifts slowly (fixture settling, temperature).
struct PlaneMisalignment {
    double concentric_mag;  // strain units
    double concentric_deg;  // direction of the concentric part
    double angular_gain;    // bending per unit axial strain
    double angular_deg;     // direction of the angular part
    double drift_amplitude; // relative swing of the gain
    double drift_period_s;
    double drift_phase; // radians
};

constexpr PlaneMisalignment PLANE_A{24.0, 35.0, 0.028, 75.0, 0.35, 97.0, 0.0};
constexpr PlaneMisalignment PLANE_B{38.0, 205.0, 0.05, 150.0, 0.4, 71.0, 1.0};

struct Vector {
    double x;
    double y;
};

Vector bending(const PlaneMisalignment& m, double axial, double t_s) {
    const double gain = m.angular_gain *
                        (1.0 + m.drift_amplitude * std::sin(TWO_PI * t_s / m.drift_period_s + m.drift_phase));
    const double angular_mag = gain * axial;
    return {m.concentric_mag * std::cos(m.concentric_deg * DEGREE) +
                angular_mag * std::cos(m.angular_deg * DEGREE),
            m.concentric_mag * std::sin(m.concentric_deg * DEGREE) +
                angular_mag * std::sin(m.angular_deg * DEGREE)};
}
} // namespace

ProbeSignal::ProbeSignal(std::uint32_t seed) : noise_source_(seed), gauge_noise_(0.0, GAUGE_NOISE_SIGMA) {}

Frame ProbeSignal::frame_at(double t_s) {
    const double axial = 0.5 * PEAK_AXIAL * (1.0 - std::cos(TWO_PI * t_s / LOAD_PERIOD_S));
    const Vector a = bending(PLANE_A, axial, t_s);
    const Vector b = bending(PLANE_B, axial, t_s);
    // A gauge reads the axial strain plus the bending component along its own direction, so
    // (e0 - e180) / 2 and (e90 - e270) / 2 give back the bending vector.
    Frame f{axial + a.x, axial + a.y, axial - a.x, axial - a.y,
            axial + b.x, axial + b.y, axial - b.x, axial - b.y};
    for (double& v : f)
        v += gauge_noise_(noise_source_);
    return f;
}
