#pragma once
// Text forms: depends on nothing beyond the standard library; no Qt, no yaml-cpp.
//
// Reading numbers written as text, the same way whether they come from a YAML scalar or from a
// setting given as text. Locale-independent: the decimal separator is always '.'.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

/// An integer read from text: sign and magnitude, exact while the magnitude fits 64 bits.
struct IntegerReading {
    bool negative = false;
    std::uint64_t magnitude = 0; ///< meaningless when `overflow`
    bool overflow = false;       ///< the magnitude didn't fit 64 bits; only `approximate` holds it
    double approximate = 0.0;    ///< the signed value as the nearest double; +-inf beyond the double range
};

/// Where a run of digits may hold underscores: nowhere; singly between two digits ("1_000"), as in a
/// setting written as text; or anywhere, any number of them, as YAML 1.1 writes numbers ("1__000_").
enum class UnderscoreRule { none, between_digits, anywhere };

/// The digits of `run`, in order, without its underscores: `run` holds digits of `base` (2, 8, 10 or
/// 16; hexadecimal ones in either case) and underscores where `rule` allows them, nothing else.
/// Nullopt for any other character or a misplaced underscore. The digits may be none ("", or "__"
/// where underscores go anywhere).
[[nodiscard]] std::optional<std::string> run_digits(std::string_view run, int base, UnderscoreRule rule);

/// Reads an integer digit by digit, in any base (2, 8, 10, 16, and 60 for YAML's sexagesimal form).
class IntegerReader {
public:
    /// `digit` < `base`.
    void push(std::uint64_t base, std::uint64_t digit);
    /// Each of `digits`, digits of `base` as run_digits gives them.
    void push_digits(int base, std::string_view digits);
    [[nodiscard]] IntegerReading finish(bool negative) const;

private:
    std::uint64_t magnitude_ = 0;
    bool overflow_ = false;
    double approximate_ = 0.0;
};

/// The double nearest to `clean`, which is an optional '-', digits with an optional '.', and an
/// optional exponent 'e' with optional sign; no underscores, no '+' before the number. Beyond the
/// double range the result is +-inf, below it +-0.
[[nodiscard]] double decimal_to_double(std::string_view clean);

/// The integer of decimal `digits` (no sign, no underscores, leading zeros allowed); its
/// approximate value is the double nearest to the whole number, not rounded digit by digit.
[[nodiscard]] IntegerReading decimal_to_integer(bool negative, std::string_view digits);

/// A decimal integer held in a text: surrounding blanks, an optional sign and single underscores
/// between digits are allowed, a decimal point is not. Nullopt for anything else.
[[nodiscard]] std::optional<IntegerReading> integer_from_text(std::string_view text);

/// A decimal number held in a text: surrounding blanks, an optional sign, digits with an optional
/// point, an optional exponent with optional sign, single underscores between digits; or "inf",
/// "infinity", "nan" in any case with an optional sign. Nullopt for anything else.
[[nodiscard]] std::optional<double> number_from_text(std::string_view text);
