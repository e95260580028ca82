#pragma once
// Both common bending measures of a plane's four gauges: the bending vector's length, and the largest
// deviation of one gauge from the axial strain.

#include <array>

/// The floor of a percent's divisor, as axial_bending's default.
inline constexpr double PERCENT_DIVISOR_FLOOR = 1e-6;

/// `part` of `whole` in percent, |whole| floored at PERCENT_DIVISOR_FLOOR; a NaN whole stays NaN.
[[nodiscard]] double percent_of(double part, double whole);

/// Both bending measures of one plane.
struct BendingMeasures {
    /// Length of the bending vector, the measure the live display judges ("true maximum" in E1012
    /// terms). Equals BendingResult::eps_b_mag.
    double vector_mag = 0.0;
    double vector_percent = 0.0; ///< of the axial strain, as BendingResult::percent_bending
    /// Largest deviation of one gauge from the plane's axial strain ("simple maximum", as some
    /// aerospace standards use): max |e_i - eps_ax| over the four gauges.
    double gauge_max = 0.0;
    double gauge_max_percent = 0.0; ///< of |eps_ax|, floored like the percent bending
};

/// Both measures from a plane's four gauges at 0°, 90°, 180°, 270°. For 2100, 2100, 1900, 1900 they are
/// 141.421 and 100.
[[nodiscard]] BendingMeasures bending_measures(const std::array<double, 4>& gauges);
