#pragma once
// Axis ticks: where they go and how their labels read, for any range a double can hold.

#include <QString>
#include <QStringList>

#include <vector>

namespace plot {

struct Ticks {
    double step = 0.0;          ///< distance between ticks, 1, 2 or 5 times a power of ten
    std::vector<double> values; ///< tick positions inside the range, ascending
    QStringList labels;         ///< one per value, all in one format that fits the step
};

/// The smallest 1-2-5 step that is at least `min_step` (> 0, finite); 0 when there is none.
[[nodiscard]] double nice_step(double min_step);

/// The next larger 1-2-5 step after `step`.
[[nodiscard]] double next_nice_step(double step);

/// Ticks at multiples of `step` inside [lo, hi]. At most `max_count` ticks; empty for a non-finite
/// or empty range or a step that would need more.
[[nodiscard]] Ticks ticks_for(double lo, double hi, double step, int max_count = 200);

/// Labels that show each value to the precision of `step`: fixed point for everyday magnitudes,
/// otherwise the shortest exponent form that still tells neighbouring ticks apart.
[[nodiscard]] QStringList tick_labels(const std::vector<double>& values, double step);

} // namespace plot
