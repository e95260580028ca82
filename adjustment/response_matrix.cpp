/*
 * Applies the complex 2×2 matrix, inverts it for a wanted bending and measures how nearly parallel
 * its columns are. Putting the result of moves_cancelling through bending_change gives the negated
 * bending, within rounding.
 */
#include "response_matrix.h"

#include <cmath>

AdjusterMoves operator+(const AdjusterMoves& x, const AdjusterMoves& y) {
    return {x.concentricity + y.concentricity, x.angularity + y.angularity};
}

PlanePair bending_change(const ResponseMatrix& k, const AdjusterMoves& m) {
    return {k.a_by_concentricity * m.concentricity + k.a_by_angularity * m.angularity,
            k.b_by_concentricity * m.concentricity + k.b_by_angularity * m.angularity};
}

std::optional<AdjusterMoves> moves_cancelling(const ResponseMatrix& k, const PlanePair& bending) {
    const Planar det = k.a_by_concentricity * k.b_by_angularity - k.a_by_angularity * k.b_by_concentricity;
    // Only an exactly zero determinant counts as singular; a nearly singular matrix still yields
    // moves, which can be very large.
    if (!std::isfinite(det.real()) || !std::isfinite(det.imag()) || det == Planar{})
        return std::nullopt;
    // Cramer's rule for K m = -b.
    const Planar c = -(k.b_by_angularity * bending.a - k.a_by_angularity * bending.b) / det;
    const Planar a = -(k.a_by_concentricity * bending.b - k.b_by_concentricity * bending.a) / det;
    return AdjusterMoves{c, a};
}

double column_likeness(const ResponseMatrix& k) {
    const double norm_c = std::hypot(std::abs(k.a_by_concentricity), std::abs(k.b_by_concentricity));
    const double norm_a = std::hypot(std::abs(k.a_by_angularity), std::abs(k.b_by_angularity));
    // The conjugate makes a shared rotation irrelevant: columns (1, 2) and (i, 2i) give an inner
    // product of 5i and norms of √5, hence a likeness of 1.
    const Planar inner = std::conj(k.a_by_concentricity) * k.a_by_angularity +
                         std::conj(k.b_by_concentricity) * k.b_by_angularity;
    if (norm_c == 0.0 || norm_a == 0.0)
        return std::nan("");
    return std::abs(inner) / (norm_c * norm_a);
}
