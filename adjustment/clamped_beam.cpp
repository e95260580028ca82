/*
 * Evaluates the clamped beam's bending at the two plane heights, and solves the same pair of
 * equations backward for offset and tilt. Both directions take their factors from coefficients,
 * which keeps them inverse to each other when the model changes.
 */
#include "clamped_beam.h"

#include <cmath>

namespace {

// Bending in the amplifier's unit per mm of offset and per radian of tilt at height `z_mm`.
struct Coefficients {
    double per_offset;
    double per_tilt;
};

Coefficients coefficients(const AdjustmentFixture& f, double z_mm) {
    const double L = f.free_length_mm;
    const double s = z_mm / L;
    const double scale = -f.gauge_radius_mm / f.strain_per_unit;
    // The offset factor vanishes at mid-length (s = 0.5) and the tilt factor at s = 1/3, so a
    // plane there sees nothing of that misalignment.
    return {scale * 6.0 / (L * L) * (1.0 - 2.0 * s), scale * 2.0 / L * (3.0 * s - 1.0)};
}

} // namespace

PlanePair rigid_grip_bending(const AdjustmentFixture& fixture, const Misalignment& m) {
    const Coefficients a = coefficients(fixture, fixture.plane_a_height_mm);
    const Coefficients b = coefficients(fixture, fixture.plane_b_height_mm);
    return {a.per_offset * m.offset_mm + a.per_tilt * m.tilt_rad,
            b.per_offset * m.offset_mm + b.per_tilt * m.tilt_rad};
}

std::optional<Misalignment> misalignment_from(const AdjustmentFixture& fixture, const PlanePair& bending) {
    const Coefficients a = coefficients(fixture, fixture.plane_a_height_mm);
    const Coefficients b = coefficients(fixture, fixture.plane_b_height_mm);
    const double det = a.per_offset * b.per_tilt - a.per_tilt * b.per_offset;
    if (!std::isfinite(det) || det == 0.0)
        return std::nullopt;
    // Cramer's rule; the factors are real, so x and y are solved independently in one complex
    // expression.
    return Misalignment{(b.per_tilt * bending.a - a.per_tilt * bending.b) / det,
                        (a.per_offset * bending.b - b.per_offset * bending.a) / det};
}
