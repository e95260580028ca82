#pragma once
// Directions: kept in radians where they are computed (BendingResult::phi), shown and recorded in degrees.

#include <numbers>

inline constexpr double DEGREES_PER_RADIAN = 180.0 / std::numbers::pi;

/// `radians` in degrees.
[[nodiscard]] constexpr double degrees_from_radians(double radians) {
    return radians * DEGREES_PER_RADIAN;
}

/// `degrees` in radians.
[[nodiscard]] constexpr double radians_from_degrees(double degrees) {
    return degrees / DEGREES_PER_RADIAN;
}
