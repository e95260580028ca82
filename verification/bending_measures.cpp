#include "bending_measures.h"

#include "axial_bending.h"
#include "larger_of.h"

#include <cmath>

double percent_of(double part, double whole) {
    return 100.0 * part / larger_of(std::fabs(whole), PERCENT_DIVISOR_FLOOR);
}

BendingMeasures bending_measures(const std::array<double, 4>& gauges) {
    const BendingResult r = axial_bending(gauges[0], gauges[1], gauges[2], gauges[3], PERCENT_DIVISOR_FLOOR);
    BendingMeasures m;
    m.vector_mag = r.eps_b_mag;
    m.vector_percent = r.percent_bending;
    // NaN is sticky: a NaN deviation (a NaN gauge, or infinite gauges) makes the maximum NaN, whatever
    // its place among the four.
    double gauge_max = 0.0;
    for (const double e : gauges) {
        const double deviation = std::fabs(e - r.eps_ax);
        if (std::isnan(deviation) || deviation > gauge_max)
            gauge_max = deviation;
        if (std::isnan(gauge_max))
            break;
    }
    m.gauge_max = gauge_max;
    m.gauge_max_percent = percent_of(gauge_max, r.eps_ax);
    return m;
}
