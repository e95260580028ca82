/*
 * Turns text into integers and doubles in two stages: a run is first checked and stripped of
 * underscores, and the bare digits are then converted. The two `_from_text` functions trim blanks,
 * take the sign off and pass each run of digits through take_digit_run, which relies on
 * run_digits. Integers then go through IntegerReader, which keeps an exact 64-bit magnitude beside
 * a double, and decimal numbers are rebuilt as a plain string for decimal_to_double. Malformed
 * text ends in nullopt, while a well-formed value that is too large or too small still gives a
 * result.
 */
#include "number_reading.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <limits>
#include <string>
#include <system_error>

namespace {

[[nodiscard]] bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// The value of digit `c` in bases up to 16; 99 for a character that is no digit.
[[nodiscard]] int digit_value(char c) {
    if (is_digit(c)) {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return 99;
}

// A fixed list of characters, so unlike std::isspace the answer doesn't depend on the C locale.
[[nodiscard]] bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

[[nodiscard]] std::string_view trim_blanks(std::string_view text) {
    while (!text.empty() && is_blank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && is_blank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

[[nodiscard]] bool equals_ignoring_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        // std::tolower is undefined for negative values other than EOF, and a plain char above
        // 0x7F may be negative, hence the casts.
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

// Appends the digits of a run like "1_000" to `out`; false unless every '_' stands between two
// digits and the run holds at least one digit.
[[nodiscard]] bool take_digit_run(std::string_view run, std::string& out) {
    const std::optional<std::string> digits = run_digits(run, 10, UnderscoreRule::between_digits);
    if (!digits || digits->empty()) {
        return false;
    }
    // Reached only once the whole run has passed, so a rejected run leaves `out` as it was.
    out += *digits;
    return true;
}

// Length of the run of digits and underscores at the start of `text`.
[[nodiscard]] std::size_t digit_run_length(std::string_view text) {
    std::size_t n = 0;
    // Underscores are counted wherever they stand, so a misplaced one, as in "1_.5", ends up
    // inside the run and take_digit_run rejects it.
    while (n < text.size() && (is_digit(text[n]) || text[n] == '_')) {
        ++n;
    }
    return n;
}

// Decimal exponent of the leading digit of `clean`, saturated, for deciding between overflow and
// underflow when the value is outside the double range.
[[nodiscard]] long long leading_digit_exponent(std::string_view clean) {
    // Example: "0.001e-400" has one integer digit, so the position starts at 0. The three zeros
    // before the 1 lower it to -3, the point is skipped, and the exponent part brings the result
    // to -403. For "12e400" the position is 1 and the result 401.
    std::size_t i = (!clean.empty() && clean.front() == '-') ? 1 : 0;
    long long position = 0; // exponent of the digit at i, relative to the point
    const std::size_t point = clean.find('.');
    const std::size_t mantissa_end = std::min(clean.find_first_of("eE"), clean.size());
    long long integer_digits = static_cast<long long>(std::min(point, mantissa_end) - i);
    position = integer_digits - 1;
    for (; i < mantissa_end; ++i) {
        if (clean[i] == '.') {
            continue;
        }
        if (clean[i] != '0') {
            break;
        }
        --position;
    }
    long long exponent = 0;
    if (mantissa_end < clean.size()) {
        std::string_view e = clean.substr(mantissa_end + 1);
        const bool negative = !e.empty() && e.front() == '-';
        if (!e.empty() && (e.front() == '-' || e.front() == '+')) {
            e.remove_prefix(1);
        }
        // Capping at each step keeps `exponent * 10` far inside long long, however many digits the
        // exponent has.
        constexpr long long EXPONENT_CAP = 1'000'000'000LL;
        for (const char c : e) {
            exponent = std::min(EXPONENT_CAP, exponent * 10 + (c - '0'));
        }
        if (negative) {
            exponent = -exponent;
        }
    }
    return position + exponent;
}

} // namespace

std::optional<std::string> run_digits(std::string_view run, int base, UnderscoreRule rule) {
    std::string digits;
    for (std::size_t i = 0; i < run.size(); ++i) {
        const char c = run[i];
        if (c != '_') {
            // One comparison rejects both kinds of bad character: '8' in base 8 gives 8, and a
            // non-digit gives 99, above any base handled here.
            if (digit_value(c) >= base) {
                return std::nullopt;
            }
            digits += c;
            continue;
        }
        // Every other character is checked in its turn, so a neighbour that is no '_' is a digit.
        const bool between_digits = i > 0 && i + 1 < run.size() && run[i - 1] != '_' && run[i + 1] != '_';
        if (rule == UnderscoreRule::none || (rule == UnderscoreRule::between_digits && !between_digits)) {
            return std::nullopt;
        }
    }
    return digits;
}

double decimal_to_double(std::string_view clean) {
    double value = 0.0;
    // std::from_chars ignores the locale and takes no leading '+', which is why number_from_text
    // adds only a '-' to the string it builds.
    const auto [end, error] = std::from_chars(clean.data(), clean.data() + clean.size(), value);
    // The error covers both ends of the range and leaves `value` unset by the parse, so the side
    // has to be found from the text. Such values lie hundreds of powers of ten away from 1, so the
    // sign of the leading digit's exponent is enough: 400 for "1e400" gives infinity, -403 for
    // "0.001e-400" gives zero.
    if (error == std::errc::result_out_of_range) {
        const bool negative = !clean.empty() && clean.front() == '-';
        const double magnitude =
            leading_digit_exponent(clean) > 0 ? std::numeric_limits<double>::infinity() : 0.0;
        return negative ? -magnitude : magnitude;
    }
    if (error != std::errc() || end != clean.data() + clean.size()) {
        return std::numeric_limits<double>::quiet_NaN(); // callers pass validated text only
    }
    return value;
}

void IntegerReader::push(std::uint64_t base, std::uint64_t digit) {
    // Tests before multiplying, since unsigned arithmetic would wrap silently. In base 10 with
    // magnitude 1844674407370955161, the digit 5 gives a limit of the same number and fits
    // exactly, while the digit 6 gives a limit one lower and overflows. The flag is never cleared,
    // so later digits can't make the magnitude look valid again.
    if (!overflow_ && magnitude_ > (std::numeric_limits<std::uint64_t>::max() - digit) / base) {
        overflow_ = true;
    }
    if (!overflow_) {
        magnitude_ = magnitude_ * base + digit;
    }
    // Keeps growing after an overflow, so the size of the number isn't lost. Each step may round,
    // so for long numbers the result can be slightly off the nearest double.
    approximate_ = approximate_ * static_cast<double>(base) + static_cast<double>(digit);
}

void IntegerReader::push_digits(int base, std::string_view digits) {
    for (const char c : digits) {
        push(static_cast<std::uint64_t>(base), static_cast<std::uint64_t>(digit_value(c)));
    }
}

IntegerReading IntegerReader::finish(bool negative) const {
    return IntegerReading{negative, magnitude_, overflow_, negative ? -approximate_ : approximate_};
}

IntegerReading decimal_to_integer(bool negative, std::string_view digits) {
    IntegerReader reader;
    reader.push_digits(10, digits);
    IntegerReading reading = reader.finish(negative);
    // Replaces the sum built up digit by digit with a single correctly rounded conversion.
    // `digits` must not be empty here, or the conversion gives NaN; integer_from_text makes sure
    // of that through take_digit_run.
    reading.approximate = decimal_to_double(std::string(negative ? "-" : "").append(digits));
    return reading;
}

std::optional<IntegerReading> integer_from_text(std::string_view text) {
    text = trim_blanks(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    std::string digits;
    // Takes all that remains after one sign, so a second sign, an inner blank or a decimal point
    // makes the run invalid.
    if (!take_digit_run(text, digits)) {
        return std::nullopt;
    }
    return decimal_to_integer(negative, digits);
}

std::optional<double> number_from_text(std::string_view text) {
    text = trim_blanks(text);
    std::string clean;
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // Compared after the sign is gone, so "-inf" and "+Infinity" match as well.
    if (equals_ignoring_case(text, "inf") || equals_ignoring_case(text, "infinity")) {
        return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    }
    if (equals_ignoring_case(text, "nan")) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    if (negative) {
        clean += '-';
    }
    const std::size_t integer_length = digit_run_length(text);
    // Digits may stand on either side of the point, so "5." and ".5" both pass, but "." alone must
    // not.
    bool has_digits = false;
    if (integer_length > 0) {
        if (!take_digit_run(text.substr(0, integer_length), clean)) {
            return std::nullopt;
        }
        has_digits = true;
        text.remove_prefix(integer_length);
    }
    if (!text.empty() && text.front() == '.') {
        clean += '.';
        text.remove_prefix(1);
        const std::size_t fraction_length = digit_run_length(text);
        if (fraction_length > 0) {
            if (!take_digit_run(text.substr(0, fraction_length), clean)) {
                return std::nullopt;
            }
            has_digits = true;
            text.remove_prefix(fraction_length);
        }
    }
    if (!has_digits) {
        return std::nullopt;
    }
    if (!text.empty() && (text.front() == 'e' || text.front() == 'E')) {
        clean += 'e';
        text.remove_prefix(1);
        if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
            clean += text.front();
            text.remove_prefix(1);
        }
        const std::size_t exponent_length = digit_run_length(text);
        // Unlike the fraction, the exponent needs digits: for "1e" or "1e+" the run is empty and
        // the text is refused.
        if (!take_digit_run(text.substr(0, exponent_length), clean)) {
            return std::nullopt;
        }
        text.remove_prefix(exponent_length);
    }
    // Anything left over, such as the "x" of "12x" or a second point, makes the whole text invalid
    // instead of being ignored.
    if (!text.empty()) {
        return std::nullopt;
    }
    return decimal_to_double(clean);
}
