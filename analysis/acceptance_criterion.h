#pragma once
// Strain analysis: pure computation, depends on nothing but the C++ standard library.
//
// The limits a verification's machine bending is accepted against: named criteria, as kinds of test
// call for them, and the rule that decides when a figure with an uncertainty meets its limit.

#include <string>
#include <vector>

/// Which bending figure a criterion limits.
enum class BendingMeasure {
    vector_magnitude,        ///< length of the bending vector ("true maximum")
    largest_gauge_deviation, ///< largest deviation of one gauge from the axial strain ("simple maximum")
};

/// One named limit of the machine bending.
struct AcceptanceCriterion {
    std::string name;
    double max_percent = 0.0;       ///< largest percent bending accepted, of |axial strain|
    double from_axial_strain = 0.0; ///< judged where |axial strain| is at least this, strain units
    BendingMeasure measure = BendingMeasure::vector_magnitude;
    friend bool operator==(const AcceptanceCriterion&, const AcceptanceCriterion&) = default;
};

/// How a figure and its uncertainty meet a limit.
enum class DecisionRule {
    simple_acceptance, ///< accepted when the figure is within the limit
    guard_band,        ///< accepted when the figure plus its expanded uncertainty (k = 2) is within it
};

/// The criteria used when the configuration names none, in this order: static tests of ductile metals
/// (10 %), static tests of brittle metals and composites (8 %), fatigue tests (5 %); all judged on the
/// vector magnitude from an axial strain of 1000, where the class tables turn to the percent bending.
[[nodiscard]] inline std::vector<AcceptanceCriterion> shipped_acceptance_criteria() {
    return {
        {"Static tests, ductile metals", 10.0, 1000.0, BendingMeasure::vector_magnitude},
        {"Static tests, brittle metals and composites", 8.0, 1000.0, BendingMeasure::vector_magnitude},
        {"Fatigue tests", 5.0, 1000.0, BendingMeasure::vector_magnitude},
    };
}
