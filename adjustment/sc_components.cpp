/*
 * Splits the bending at two planes into half sum and half difference, and reduces one vector to
 * magnitude, direction and percent.
 */
#include "sc_components.h"

#include <cmath>

ScComponents sc_components(const PlanePair& machine_bending) {
    return {(machine_bending.a + machine_bending.b) / 2.0, (machine_bending.a - machine_bending.b) / 2.0};
}

VectorFigures vector_figures(Planar v, double axial, double eps_min) {
    const PolarForm polar = polar_form(v);
    const double magnitude_axial = std::fabs(axial);
    // A NaN axial strain fails this comparison and stays the divisor, so the percent becomes NaN.
    const double divisor = eps_min > magnitude_axial ? eps_min : magnitude_axial;
    return {polar.magnitude, polar.toward_deg, 100.0 * polar.magnitude / divisor};
}

double bending_scatter(double sd0, double sd90, double sd180, double sd270) {
    return std::sqrt(sd0 * sd0 + sd90 * sd90 + sd180 * sd180 + sd270 * sd270) / 2.0;
}
