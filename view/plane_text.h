#pragma once
// The five lines of a plane's text box.

#include "axial_bending.h"

#include <string>

/// "class = {name}\naxial strain = {eps_ax:.6g}\nbending mom = {eps_b_mag:.6g}\n"
/// "phi = {phi in degrees:.1f}°\n%bending = {percent_bending:.2f}%"; non-finite values as nan, inf, -inf.
[[nodiscard]] std::string plane_text(const std::string& class_name, const BendingResult& result);
