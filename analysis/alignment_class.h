#pragma once
// Strain analysis: pure computation, depends on nothing but the C++ standard library.

#include <string>
#include <vector>

/// A colour from the configuration, each component 0-255.
struct RgbColor {
    int red = 0;
    int green = 0;
    int blue = 0;
    friend bool operator==(const RgbColor&, const RgbColor&) = default;
};

/// One row of a class table: the class holds every measure up to and including `limit`.
struct AlignmentClass {
    std::string name;
    double limit = 0.0; ///< bending strain (small-strain table) or percent bending (large-strain table)
    RgbColor color;
};

/// What a measure that fits no row of its table is judged as.
struct OutOfClassEntry {
    std::string name;
    RgbColor color;
};
