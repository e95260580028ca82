/*
 * Joins the class name and four formatted figures with newlines, none after the last; phi arrives
 * in radians and is converted to degrees first.
 */
#include "plane_text.h"

#include "angle_units.h"
#include "figure_forms.h"

std::string plane_text(const std::string& class_name, const BendingResult& result) {
    return "class = " + class_name + "\naxial strain = " + strain_figure(result.eps_ax) +
           "\nbending mom = " + strain_figure(result.eps_b_mag) +
           "\nphi = " + angle_figure(degrees_from_radians(result.phi)) +
           "\u00B0\n%bending = " + percent_figure(result.percent_bending) + "%";
}
