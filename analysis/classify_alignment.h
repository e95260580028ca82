#pragma once

#include "alignment_class.h"

/// Below this signed axial strain the bending magnitude is judged, from it upward the percent bending.
inline constexpr double AXIAL_STRAIN_THRESHOLD = 1000.0;

/// A class and where it stands: the row of the table it was judged against (first row best), or the
/// out-of-class entry below every row.
struct ClassVerdict {
    std::string name;
    RgbColor color;
    int rank = 0; ///< the matching row, from 0; the table's size for out of class
    bool out_of_class = false;
    bool percent_table = false; ///< judged on the large-strain table (axial strain 1000 or more)
};

/// The measure a section is judged on: bending magnitude while eps_ax < 1000, else percent bending.
/// A NaN eps_ax is not below the threshold, so it selects the percent bending.
[[nodiscard]] double alignment_measure(double eps_ax, double eps_b_mag, double percent_bending);

/// First row (in table order) whose limit is >= value; the out-of-class entry when none is.
/// The table is chosen by the signed axial strain, strictly below 1000 for the small-strain table; a
/// NaN axial strain is not below it.
[[nodiscard]] ClassVerdict classify_alignment(double value, double eps_ax,
                                              const std::vector<AlignmentClass>& classes_axial_small,
                                              const std::vector<AlignmentClass>& classes_axial_big,
                                              const OutOfClassEntry& out_of_class);
