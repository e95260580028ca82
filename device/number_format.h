#pragma once
// Number forms of the console lines and the live figures.

#include <string>

/// Fixed point with `decimals` decimals ("%.{decimals}f"); non-finite values as "nan", "inf", "-inf".
[[nodiscard]] std::string format_fixed(double value, int decimals);

/// Six significant digits with trailing zeros and a trailing point dropped, exponent form
/// (1e-05, 1e+06) when the decimal exponent is below -4 or at least 6 ("%.6g").
[[nodiscard]] std::string format_g6(double value);

/// The shortest decimal form that reads back as the same double, with ".0" on whole numbers,
/// in exponent form when the decimal exponent is below -4 or at least 16 (50.0, 0.5, 1e-05, 1e+16).
[[nodiscard]] std::string format_shortest(double value);
