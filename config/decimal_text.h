#pragma once
// Decimal numbers written as text, read the same way whether they come from a YAML scalar or from a
// setting given as text. Locale-independent: the decimal separator is always '.'.

#include "config_value.h"

#include <optional>
#include <string_view>

/// The double nearest to `clean`, which is an optional '-', digits with an optional '.', and an
/// optional exponent 'e' with optional sign; no underscores, no '+' before the number. Beyond the
/// double range the result is +-inf, below it +-0.
[[nodiscard]] double decimal_to_double(std::string_view clean);

/// The integer of an optional '-' and decimal digits (no underscores, leading zeros allowed).
[[nodiscard]] ConfigInteger decimal_to_integer(std::string_view clean);

/// A decimal integer held in a text value: surrounding blanks, an optional sign and single
/// underscores between digits are allowed, a decimal point is not. Nullopt for anything else.
[[nodiscard]] std::optional<ConfigInteger> integer_from_text(std::string_view text);

/// A decimal number held in a text value: surrounding blanks, an optional sign, digits with an
/// optional point, an optional exponent with optional sign, single underscores between digits;
/// or "inf", "infinity", "nan" in any case with an optional sign. Nullopt for anything else.
[[nodiscard]] std::optional<double> number_from_text(std::string_view text);
