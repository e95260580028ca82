#include "recorded_figures.h"

#include "angle_units.h"
#include "axial_bending.h"
#include "number_format.h"
#include "section_results.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <tuple>

namespace {
// The record writes every number in the shortest form that reads back as the same double, so the
// means and figures read are the very doubles the program had; worked out again here they differ at
// most by the few ulps another compiler's or library's rounding gives (a fused multiply-add, another
// hypot). A billionth of the gauges' size covers that many times over and is far below any strain
// the amplifier resolves, so a figure off by more was not worked out from these means.
constexpr double RELATIVE_TOLERANCE = 1e-9;
constexpr double EPS_MIN = 1e-6; // axial_bending's floor of the percent bending's divisor

std::string disagreement(const std::string& column, double recorded, double given) {
    return column + " is " + format_shortest(recorded) + " where the line's means give " +
           format_shortest(given) + ": its figures don't follow from its means.";
}

// The angle from `a` to `b` in degrees, -180 to 180.
double angle_between(double a, double b) {
    return std::remainder(b - a, 360.0);
}

std::optional<std::string> plane_disagreement(const PlaneFigures& recorded, const std::string& plane,
                                              const SectionMap& section_map, const ChannelMap& means) {
    const std::array<double, 4> g = section_gauges(section_map, plane, means);
    const BendingResult given = axial_bending(g[0], g[1], g[2], g[3], EPS_MIN);
    const BendingResult& r = recorded.result;
    double size = 0.0;
    for (const double gauge : g)
        size = std::max(size, std::fabs(gauge));
    const double strain_tolerance = RELATIVE_TOLERANCE * size;
    const auto off = [](double recorded_value, double given_value, double tolerance) {
        return !(std::fabs(recorded_value - given_value) <= tolerance);
    };
    const std::string prefix = plane + "_";
    for (const auto& [name, recorded_value, given_value] :
         {std::tuple{"eps_ax", r.eps_ax, given.eps_ax}, std::tuple{"eps_bx", r.eps_bx, given.eps_bx},
          std::tuple{"eps_by", r.eps_by, given.eps_by},
          std::tuple{"eps_b_mag", r.eps_b_mag, given.eps_b_mag}}) {
        if (off(recorded_value, given_value, strain_tolerance))
            return disagreement(prefix + name, recorded_value, given_value);
    }
    // The percent bending carries the strains' tolerance over its divisor; the direction only where
    // there is a bending to have one.
    const double divisor = std::max(std::fabs(given.eps_ax), EPS_MIN);
    const double percent_tolerance =
        100.0 * 2.0 * strain_tolerance / divisor + RELATIVE_TOLERANCE * std::fabs(given.percent_bending);
    if (off(r.percent_bending, given.percent_bending, percent_tolerance))
        return disagreement(prefix + "percent_bending", r.percent_bending, given.percent_bending);
    if (given.eps_b_mag > strain_tolerance) {
        const double recorded_deg = degrees_from_radians(r.phi);
        const double given_deg = degrees_from_radians(given.phi);
        const double degree_tolerance =
            degrees_from_radians(2.0 * strain_tolerance / given.eps_b_mag) + RELATIVE_TOLERANCE;
        if (!(std::fabs(angle_between(recorded_deg, given_deg)) <= degree_tolerance))
            return disagreement(prefix + "phi_deg", recorded_deg, given_deg);
    }
    return std::nullopt;
}
} // namespace

std::optional<std::string> figures_disagreement(const RecordEvent& event, const SectionMap& section_map) {
    const ChannelMap means = means_of(event.channels);
    if (event.plane_a)
        if (auto why = plane_disagreement(*event.plane_a, "A", section_map, means))
            return why;
    if (event.plane_b)
        if (auto why = plane_disagreement(*event.plane_b, "B", section_map, means))
            return why;
    return std::nullopt;
}
