#include "plane_text.h"

#include "number_format.h"

#include <numbers>

std::string plane_text(const std::string& class_name, const BendingResult& result) {
    const double phi_deg = result.phi * 180.0 / std::numbers::pi;
    return "class = " + class_name + "\naxial strain = " + format_g6(result.eps_ax) +
           "\nbending mom = " + format_g6(result.eps_b_mag) + "\nphi = " + format_fixed(phi_deg, 1) +
           "\u00B0\n%bending = " + format_fixed(result.percent_bending, 2) + "%";
}
