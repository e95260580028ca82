#pragma once
// Text forms: depends on fmt only; no Qt, no yaml-cpp.
//
// Number forms of the console lines, the live figures and the configuration's messages.

#include <string>

/// Fixed point with `decimals` decimals ("%.{decimals}f"); non-finite values as "nan", "inf", "-inf".
[[nodiscard]] std::string format_fixed(double value, int decimals);

/// Six significant digits with trailing zeros and a trailing point dropped, exponent form
/// (1e-05, 1e+06) when the decimal exponent is below -4 or at least 6 ("%.6g").
[[nodiscard]] std::string format_g6(double value);

/// `digits` significant digits (1 to 17) with trailing zeros and a trailing point dropped, exponent
/// form when the decimal exponent is below -4 or at least `digits` ("%.{digits}g"); non-finite values
/// as "nan", "inf", "-inf".
[[nodiscard]] std::string format_significant(double value, int digits);

/// Where the shortest form of a double switches to exponent form.
enum class ShortestLayout {
    console, ///< when the decimal exponent is below -4 or at least 16 (1e-05, 1234567.0, 1e+16)
    compact, ///< when that is shorter than the plain form (1e+10, 1234567.0, 0.001)
};

/// The shortest decimal form that reads back as the same double, with ".0" on whole numbers in
/// plain form; non-finite values as "nan", "inf", "-inf".
[[nodiscard]] std::string format_shortest(double value, ShortestLayout layout = ShortestLayout::console);
