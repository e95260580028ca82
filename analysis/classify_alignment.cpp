#include "classify_alignment.h"

double alignment_measure(double eps_ax, double eps_b_mag, double percent_bending) {
    return eps_ax < AXIAL_STRAIN_THRESHOLD ? eps_b_mag : percent_bending;
}

ClassVerdict classify_alignment(double value, double eps_ax,
                                const std::vector<AlignmentClass>& classes_axial_small,
                                const std::vector<AlignmentClass>& classes_axial_big,
                                const OutOfClassEntry& out_of_class) {
    const auto& table = eps_ax < AXIAL_STRAIN_THRESHOLD ? classes_axial_small : classes_axial_big;
    for (const AlignmentClass& row : table) {
        if (row.limit >= value) // a NaN value matches no row
            return {row.name, row.color};
    }
    return {out_of_class.name, out_of_class.color};
}
