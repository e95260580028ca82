#include "load_program.h"

#include "probe_model.h"

#include <cmath>
#include <numbers>

namespace {
// From `from` to `to` over `duration_s`, `into_s` seconds in: zero slope at both ends, so the load
// leaves and reaches each plateau without a kink, as a testing machine's controller does.
double cosine_ramp(double from, double to, double into_s, double duration_s) {
    return from + (to - from) * 0.5 * (1.0 - std::cos(std::numbers::pi * into_s / duration_s));
}
} // namespace

double program_axial(double t_s) {
    using namespace probe_model;
    double into = std::fmod(t_s, LOAD_PERIOD_S);
    if (into < 0.0)
        into += LOAD_PERIOD_S;
    for (std::size_t level = 0; level < LOAD_LEVELS.size(); ++level) {
        if (into < LOAD_HOLD_S)
            return LOAD_LEVELS[level];
        into -= LOAD_HOLD_S;
        const bool last = level + 1 == LOAD_LEVELS.size();
        const double next = last ? LOAD_LEVELS.front() : LOAD_LEVELS[level + 1];
        const double ramp_s = last ? LOAD_RAMP_DOWN_S : LOAD_RAMP_UP_S;
        if (into < ramp_s)
            return cosine_ramp(LOAD_LEVELS[level], next, into, ramp_s);
        into -= ramp_s;
    }
    return LOAD_LEVELS.front(); // only reached by rounding at the very end of a period
}
