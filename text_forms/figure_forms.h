#pragma once
// Text forms: the figures of a plane as the live display shows them, and as the verification dialog
// and the report show them too, so that one value reads the same everywhere.

#include <string>

/// A strain (axial strain, bending magnitude, a zero, a channel's mean or spread): six significant digits.
[[nodiscard]] std::string strain_figure(double value);

/// A direction in degrees: one decimal.
[[nodiscard]] std::string angle_figure(double degrees);

/// A percentage (percent bending): two decimals.
[[nodiscard]] std::string percent_figure(double value);
