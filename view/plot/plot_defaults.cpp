/*
 * Holds one process-wide look for the plots; default_pen() reads it anew at each call.
 */
#include "plot_defaults.h"

namespace plot {
namespace {
Defaults& current() {
    // Built on first use, so set_defaults() works even during static initialisation.
    static Defaults value;
    return value;
}
} // namespace

void set_defaults(const Defaults& defaults) {
    current() = defaults;
}

const Defaults& defaults() {
    return current();
}

QPen default_pen(qreal width_px) {
    QPen pen(defaults().foreground);
    pen.setWidthF(width_px);
    pen.setCosmetic(true);
    return pen;
}

} // namespace plot
