/*
 * Picks 1-2-5 tick steps, places ticks at multiples of a step and writes their labels. nice_step
 * yields the step, next_nice_step the one above it, and ticks_for finds the multiples inside a
 * range, then has tick_labels format them. Nothing is kept between calls, and unusable input gives
 * a step of 0 or empty lists.
 */
#include "plot_ticks.h"

#include "number_format.h"

#include <algorithm>
#include <cmath>

namespace plot {

double nice_step(double min_step) {
    if (!std::isfinite(min_step) || min_step <= 0.0)
        return 0.0;
    const double exponent = std::floor(std::log10(min_step));
    const double decade = std::pow(10.0, exponent);
    // For 0.03 the decade is 0.01, and factor 5 is the first to reach it: 0.05. For 7 it takes
    // factor 10.
    for (const double factor : {1.0, 2.0, 5.0, 10.0, 20.0}) {
        // A small tolerance keeps an exact 1-2-5 request from jumping to the next step through rounding.
        const double step = factor * decade;
        if (step >= min_step * (1.0 - 1e-12) && std::isfinite(step))
            return step;
    }
    return 0.0;
}

double next_nice_step(double step) {
    // Half as much again passes the present step but not the next: 1 gives 2, 2 gives 5, 5 gives
    // 10.
    return nice_step(step * 1.5);
}

Ticks ticks_for(double lo, double hi, double step, int max_count) {
    Ticks ticks;
    ticks.step = step;
    if (!std::isfinite(lo) || !std::isfinite(hi) || !(hi > lo) || !std::isfinite(step) || !(step > 0.0))
        return ticks;
    const double first = std::ceil(lo / step);
    const double last = std::floor(hi / step);
    // Checked before the loop, so a tiny step can't fill memory.
    if (!std::isfinite(first) || !std::isfinite(last) || last - first + 1.0 > max_count)
        return ticks;
    for (double k = first; k <= last; k += 1.0) {
        // Multiplied, not summed up, so rounding errors don't build up along the axis.
        const double value = k * step;
        ticks.values.push_back(value == 0.0 ? 0.0 : value); // no "-0"
    }
    ticks.labels = tick_labels(ticks.values, step);
    return ticks;
}

QStringList tick_labels(const std::vector<double>& values, double step) {
    QStringList labels;
    if (values.empty() || !(step > 0.0))
        return labels;
    double largest = 0.0;
    for (const double v : values)
        largest = std::max(largest, std::fabs(v));
    const int step_exponent = static_cast<int>(std::floor(std::log10(step)));

    if (step >= 1e-3 && largest < 1e6) {
        // A step of 0.05 has exponent -2 and gets 2 decimals; 20 gets none.
        const int decimals = std::max(0, -step_exponent);
        for (const double v : values)
            labels.append(QString::fromStdString(format_fixed(v, decimals)));
        return labels;
    }
    for (const double v : values) {
        if (v == 0.0) {
            labels.append(QStringLiteral("0"));
            continue;
        }
        // Digits from the value's leading digit down to the step's, plus one against rounding of k * step;
        // the %g form drops the zeros that this extra digit leaves.
        const int value_exponent = static_cast<int>(std::floor(std::log10(std::fabs(v))));
        // For 1200000 at step 50000: 6 - 4 + 2 = 4 digits.
        const int digits = std::clamp(value_exponent - step_exponent + 2, 1, 17);
        labels.append(QString::fromStdString(format_significant(v, digits)));
    }
    return labels;
}

} // namespace plot
