#pragma once

#include "alignment_class.h"

/// Below this signed axial strain the bending magnitude is judged, from it upward the percent bending.
inline constexpr double AXIAL_STRAIN_THRESHOLD = 1000.0;

struct ClassVerdict {
    std::string name;
    RgbColor color;
};

/// The measure a section is judged on: bending magnitude while eps_ax < 1000, else percent bending.
/// A NaN eps_ax is not below the threshold, so it selects the percent bending.
[[nodiscard]] double alignment_measure(double eps_ax, double eps_b_mag, double percent_bending);

/// First row (in table order) whose limit is >= value; the out-of-class entry when none is.
/// The table is chosen by the signed axial strain, strictly below 1000 for the small-strain table.
[[nodiscard]] ClassVerdict classify_alignment(double value, double eps_ax,
                                              const std::vector<AlignmentClass>& classes_axial_small,
                                              const std::vector<AlignmentClass>& classes_axial_big,
                                              const OutOfClassEntry& out_of_class);
