/*
 * Turns doubles into text with fmt, after a shared check has answered NaN and the infinities.
 */
#include "number_format.h"

#include <fmt/format.h>

#include <cmath>
#include <optional>

namespace {
// NaN never shows a sign, whatever its sign bit.
std::optional<std::string> non_finite(double value) {
    if (std::isnan(value))
        return "nan";
    if (std::isinf(value))
        return value > 0 ? "inf" : "-inf";
    return std::nullopt;
}
} // namespace

std::string format_fixed(double value, int decimals) {
    if (auto text = non_finite(value))
        return *text;
    return fmt::format("{:.{}f}", value, decimals);
}

std::string format_g6(double value) {
    if (auto text = non_finite(value))
        return *text;
    return fmt::format("{:.6g}", value);
}

std::string format_shortest(double value) {
    if (auto text = non_finite(value))
        return *text;
    std::string text = fmt::format("{}", value);
    // A finite whole number can come out of fmt as bare digits, so 50 becomes 50.0; 0.5 and 1e+16
    // already hold a point or an exponent and stay.
    if (text.find_first_of(".e") == std::string::npos)
        text += ".0";
    return text;
}
