/*
 * Sets only the precision; the shared formatters do the rounding.
 */
#include "figure_forms.h"

#include "number_format.h"

std::string strain_figure(double value) {
    // 1234567 gives 1.23457e+06.
    return format_g6(value);
}

std::string angle_figure(double degrees) {
    return format_fixed(degrees, 1);
}

std::string percent_figure(double value) {
    return format_fixed(value, 2);
}
