#include "fixture_moves.h"

#include "clamped_beam.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {
constexpr double RAD_PER_DEG = std::numbers::pi / 180.0;
// A second screw turned by less than this share of the first is left out.
constexpr double NEGLIGIBLE_SHARE = 1e-9;
// Two screws less than 180° apart enclose the directions between them; at 180° (within rounding)
// they are opposite and enclose none.
constexpr double MIN_ENCLOSING_SINE = 1e-9;
} // namespace

AdjusterUnits adjuster_units(const std::optional<AdjustmentFixture>& fixture) {
    if (fixture)
        return {fixture->concentricity, fixture->angularity};
    return {AdjusterSetup{AdjusterUnit::millimetre, 0.0, 0.0, {}},
            AdjusterSetup{AdjusterUnit::degree, 0.0, 0.0, {}}};
}

double offset_mm_per_unit(const AdjusterSetup& setup) {
    return setup.unit == AdjusterUnit::turn ? setup.pitch_mm : 1.0;
}

double tilt_rad_per_unit(const AdjusterSetup& setup) {
    return setup.unit == AdjusterUnit::turn ? setup.pitch_mm / setup.lever_radius_mm : RAD_PER_DEG;
}

ResponseMatrix model_response(const AdjustmentFixture& fixture) {
    const double shift = offset_mm_per_unit(fixture.concentricity);
    const double tilt = tilt_rad_per_unit(fixture.angularity);
    // A unit concentricity move toward 0° shifts the face by `shift` toward 0°; a unit angularity move
    // tilts by `tilt` and swings the face by -pivot * tilt. Directions carry through unchanged.
    const PlanePair by_c = rigid_grip_bending(fixture, Misalignment{shift, 0.0});
    const PlanePair by_a = rigid_grip_bending(fixture, Misalignment{-fixture.pivot_height_mm * tilt, tilt});
    return {by_c.a, by_a.a, by_c.b, by_a.b};
}

std::vector<ScrewTurn> screw_turns(const AdjusterSetup& setup, Planar turns) {
    if (turns == Planar{} || setup.screws.empty())
        return {};
    // The screws in the order of their directions; each with the next one counter-clockwise encloses
    // the directions between them when they are less than 180° apart.
    std::vector<AdjusterScrew> around = setup.screws;
    const auto angle = [](const AdjusterScrew& s) {
        return polar_form(toward(1.0, s.toward_deg)).toward_deg;
    };
    std::stable_sort(around.begin(), around.end(),
                     [&](const AdjusterScrew& x, const AdjusterScrew& y) { return angle(x) < angle(y); });
    const double tolerance = NEGLIGIBLE_SHARE * std::abs(turns);
    for (std::size_t i = 0; i < around.size(); ++i) {
        const AdjusterScrew& first = around[i];
        const AdjusterScrew& second = around[(i + 1) % around.size()];
        const Planar u = toward(1.0, first.toward_deg);
        const Planar v = toward(1.0, second.toward_deg);
        const double det = u.real() * v.imag() - u.imag() * v.real(); // sine of the angle between them
        if (det <= MIN_ENCLOSING_SINE) {
            // One screw alone, or two opposite ones: only a move along the first.
            const Planar along = turns / u;
            if (std::fabs(along.imag()) <= tolerance && along.real() > 0.0)
                return {{first.name, along.real()}};
            continue;
        }
        const double share_first = (turns.real() * v.imag() - turns.imag() * v.real()) / det;
        const double share_second = (u.real() * turns.imag() - u.imag() * turns.real()) / det;
        if (share_first < -tolerance || share_second < -tolerance)
            continue;
        std::vector<ScrewTurn> result;
        if (share_first > tolerance)
            result.push_back({first.name, share_first});
        if (share_second > tolerance)
            result.push_back({second.name, share_second});
        return result;
    }
    return {};
}
