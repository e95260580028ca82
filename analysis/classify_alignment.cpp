/*
 * Selects the figure a section is judged on and looks up its class; both steps need the same axial
 * strain.
 */
#include "classify_alignment.h"

#include <cstddef>

double alignment_measure(double eps_ax, double eps_b_mag, double percent_bending) {
    return eps_ax < AXIAL_STRAIN_THRESHOLD ? eps_b_mag : percent_bending;
}

ClassVerdict classify_alignment(double value, double eps_ax,
                                const std::vector<AlignmentClass>& classes_axial_small,
                                const std::vector<AlignmentClass>& classes_axial_big,
                                const OutOfClassEntry& out_of_class) {
    // Negated instead of written as >=, so that NaN picks the percent table.
    const bool percent_table = !(eps_ax < AXIAL_STRAIN_THRESHOLD);
    const auto& table = percent_table ? classes_axial_big : classes_axial_small;
    // Rows must ascend by limit: with limits 5 and 10, 5 takes row 0, 5.1 row 1.
    for (std::size_t row = 0; row < table.size(); ++row) {
        if (table[row].limit >= value) // a NaN value matches no row
            return {table[row].name, table[row].color, static_cast<int>(row), false, percent_table};
    }
    return {out_of_class.name, out_of_class.color, static_cast<int>(table.size()), true, percent_table};
}
