#include "number_format.h"

#include <fmt/format.h>

#include <charconv>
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

// The shorter of plain and exponent form, plain on a tie: what std::to_chars picks by itself.
std::string compact_shortest(double value) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}
} // namespace

std::string format_fixed(double value, int decimals) {
    if (auto text = non_finite(value))
        return *text;
    return fmt::format("{:.{}f}", value, decimals);
}

std::string format_g6(double value) {
    return format_significant(value, 6);
}

std::string format_significant(double value, int digits) {
    if (auto text = non_finite(value))
        return *text;
    return fmt::format("{:.{}g}", value, digits);
}

std::string format_shortest(double value, ShortestLayout layout) {
    if (auto text = non_finite(value))
        return *text;
    std::string text = layout == ShortestLayout::console ? fmt::format("{}", value) : compact_shortest(value);
    if (text.find_first_of(".e") == std::string::npos)
        text += ".0";
    return text;
}
