#pragma once
// Strain analysis: depends on nothing.

/// The larger of two values in the program's sense: the first unless the second is strictly
/// greater, so that a NaN first value stays NaN (a NaN magnitude or radius is never replaced).
[[nodiscard]] constexpr double larger_of(double first, double second) {
    return second > first ? second : first;
}
