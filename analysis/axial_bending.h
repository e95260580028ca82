#pragma once

/// Axial strain and bending vector of one measuring section. Strains are in the amplifier's unit.
struct BendingResult {
    double eps_ax = 0.0;          ///< axial strain
    double eps_bx = 0.0;          ///< bending on the 0°-180° axis (x)
    double eps_by = 0.0;          ///< bending on the 90°-270° axis (y)
    double eps_b_mag = 0.0;       ///< length of (eps_bx, eps_by)
    double phi = 0.0;             ///< direction of the bending vector, radians, -pi..pi from +x toward +y
    double percent_bending = 0.0; ///< eps_b_mag over |eps_ax|, percent
};

/// Splits the four gauge strains of one section (at 0°, 90°, 180°, 270°) into axial strain and bending.
/// `eps_min` floors the divisor of the percent bending; NaN inputs propagate instead of being floored.
[[nodiscard]] BendingResult axial_bending(double e0, double e90, double e180, double e270,
                                          double eps_min = 1e-6);
