/*
 * Averages opposite gauges for the axial strain and halves their differences for the bending
 * vector.
 */
#include "axial_bending.h"

#include "larger_of.h"

#include <cmath>

BendingResult axial_bending(double e0, double e90, double e180, double e270, double eps_min) {
    BendingResult r;
    const double mean_0_180 = (e0 + e180) / 2.0;
    const double mean_90_270 = (e90 + e270) / 2.0;
    r.eps_ax = 0.5 * (mean_0_180 + mean_90_270);
    r.eps_bx = (e0 - e180) / 2.0;
    r.eps_by = (e90 - e270) / 2.0;
    r.eps_b_mag = std::hypot(r.eps_bx, r.eps_by);
    r.phi = std::atan2(r.eps_by, r.eps_bx);
    // The strain goes first because larger_of keeps a NaN only in that position.
    const double divisor = larger_of(std::fabs(r.eps_ax), eps_min);
    r.percent_bending = 100.0 * r.eps_b_mag / divisor;
    return r;
}
