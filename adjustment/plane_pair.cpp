/*
 * Converts between complex vectors and magnitude with degrees, and supplies the arithmetic on
 * plane pairs.
 */
#include "plane_pair.h"

#include <cmath>
#include <numbers>

namespace {
constexpr double DEG_PER_RAD = 180.0 / std::numbers::pi;
}

PolarForm polar_form(Planar v) {
    double deg = std::atan2(v.imag(), v.real()) * DEG_PER_RAD;
    // atan2 gives -180 to 180, so -90 becomes 270.
    if (deg < 0.0)
        deg += 360.0;
    if (deg >= 360.0) // -tiny turned into 360
        deg = 0.0;
    return {std::abs(v), deg};
}

Planar toward(double amount, double toward_deg) {
    return std::polar(amount, toward_deg / DEG_PER_RAD);
}

Planar machine_from_gauges(Planar gauge_vector, double orientation_deg) {
    // Multiplying by a unit vector adds the angles: a gauge vector at 30° on a probe turned by 90°
    // ends at 120°.
    return gauge_vector * std::polar(1.0, orientation_deg / DEG_PER_RAD);
}

double pair_norm(const PlanePair& p) {
    return std::hypot(std::abs(p.a), std::abs(p.b));
}

PlanePair operator+(const PlanePair& x, const PlanePair& y) {
    return {x.a + y.a, x.b + y.b};
}

PlanePair operator-(const PlanePair& x, const PlanePair& y) {
    return {x.a - y.a, x.b - y.b};
}
