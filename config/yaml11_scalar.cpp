/*
 * Decides which typed value the text of a YAML 1.1 scalar stands for. resolve_plain_scalar tries
 * null, boolean, integer, real and timestamp in that order and falls back to text;
 * construct_tagged_scalar runs just the matchers for the named type and returns nullopt when the
 * text doesn't fit. Both use the same matchers, which keep no state between calls and consume a
 * local view of the text from the front. Text shaped like a timestamp but naming an impossible
 * time is an error on either path, reported by ScalarError.
 */
#include "yaml11_scalar.h"

#include "number_reading.h"

#include <array>
#include <cstdint>
#include <limits>
#include <string>

namespace {

// Plain ASCII comparison: independent of the locale, and defined for negative char values, which
// std::isdigit is not.
[[nodiscard]] bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// Empty text counts as null, so every later matcher in resolve_plain_scalar sees at least one
// character.
[[nodiscard]] bool is_null_spelling(std::string_view text) {
    return text.empty() || text == "~" || text == "null" || text == "Null" || text == "NULL";
}

// Only these exact spellings count: "NO" is false, but "y", "n" and "yEs" are not booleans and go
// on to the other matchers.
[[nodiscard]] std::optional<bool> bool_spelling(std::string_view text) {
    static constexpr std::array<std::string_view, 9> TRUTHS{"true", "True", "TRUE", "yes", "Yes",
                                                            "YES",  "on",   "On",   "ON"};
    static constexpr std::array<std::string_view, 9> FALSEHOODS{"false", "False", "FALSE", "no", "No",
                                                                "NO",    "off",   "Off",   "OFF"};
    for (const std::string_view t : TRUTHS) {
        if (text == t) {
            return true;
        }
    }
    for (const std::string_view f : FALSEHOODS) {
        if (text == f) {
            return false;
        }
    }
    return std::nullopt;
}

// Hands over the whole text, with sign, prefix and underscores, beside the number read from it.
[[nodiscard]] ConfigInteger written_integer(const IntegerReading& reading, std::string_view written) {
    return ConfigInteger::from(reading, std::string(written));
}

// Splits off an optional sign.
[[nodiscard]] bool take_sign(std::string_view& body) {
    // At most one sign is removed, so "--5" leaves "-5", which the callers then refuse because it
    // doesn't start with a digit.
    const bool negative = !body.empty() && body.front() == '-';
    if (!body.empty() && (body.front() == '-' || body.front() == '+')) {
        body.remove_prefix(1);
    }
    return negative;
}

// The digits of a YAML 1.1 number's run: digits of `base`, underscores anywhere among them.
[[nodiscard]] std::optional<std::string> yaml_digits(std::string_view run, int base) {
    // A run of nothing but underscores, or an empty one, yields an empty string and not nullopt.
    // Callers that need at least one digit must test for that themselves.
    return run_digits(run, base, UnderscoreRule::anywhere);
}

// Pushes the digits of `run` (digits of `base` and '_'); false if another character occurs or no digit.
[[nodiscard]] bool push_run(IntegerReader& acc, int base, std::string_view run) {
    const std::optional<std::string> digits = yaml_digits(run, base);
    if (!digits || digits->empty()) {
        return false;
    }
    acc.push_digits(base, *digits);
    return true;
}

// A base-60 segment after ':' is one digit, or two with the first 0-5.
[[nodiscard]] std::optional<int> sexagesimal_segment(std::string_view segment) {
    // "5" and "05" both give 5; "60" and an empty segment are refused, which also rules out a
    // trailing ':'.
    if (segment.size() == 1 && is_digit(segment[0])) {
        return segment[0] - '0';
    }
    if (segment.size() == 2 && segment[0] >= '0' && segment[0] <= '5' && is_digit(segment[1])) {
        return (segment[0] - '0') * 10 + (segment[1] - '0');
    }
    return std::nullopt;
}

// [-+]?0b[01_]+ | [-+]?0[0-7_]+ | [-+]?(0|[1-9][0-9_]*) | [-+]?0x[0-9a-fA-F_]+ |
// [-+]?[1-9][0-9_]*(:[0-5]?[0-9])+
[[nodiscard]] std::optional<ConfigInteger> match_integer(std::string_view text) {
    // The prefix picks the notation, and a failure there is final: "08" is refused as octal and
    // not retried as decimal, so as a plain scalar it ends up as text.
    std::string_view body = text;
    const bool negative = take_sign(body);
    // Refuses a leading underscore as well, and guarantees that body[0] exists for the tests
    // below.
    if (body.empty() || !is_digit(body.front())) {
        return std::nullopt;
    }
    IntegerReader acc;
    // Something must follow the prefix. A bare "0b" or "0x" falls through to the octal branch,
    // where the letter is refused.
    if (body.size() > 2 && body[0] == '0' && body[1] == 'b') {
        return push_run(acc, 2, body.substr(2)) ? std::optional(written_integer(acc.finish(negative), text))
                                                : std::nullopt;
    }
    if (body.size() > 2 && body[0] == '0' && body[1] == 'x') {
        return push_run(acc, 16, body.substr(2)) ? std::optional(written_integer(acc.finish(negative), text))
                                                 : std::nullopt;
    }
    // A leading zero means octal, so "010" is 8. It also keeps "0:30" from being a base-60
    // integer, since ':' is no octal digit.
    if (body[0] == '0') {
        if (body.size() == 1) {
            return ConfigInteger::from(0);
        }
        // "0_" has only underscores after the 0; it still is the octal zero.
        const std::optional<std::string> octal = yaml_digits(body.substr(1), 8);
        if (!octal) {
            return std::nullopt;
        }
        acc.push_digits(8, *octal);
        return written_integer(acc.finish(negative), text);
    }
    // Without a colon, substr(0, npos) is the whole body, so one check of the head serves both
    // plain decimals and base-60 numbers.
    const std::size_t colon = body.find(':');
    const std::optional<std::string> head = yaml_digits(body.substr(0, colon), 10);
    if (!head) {
        return std::nullopt;
    }
    if (colon == std::string_view::npos) {
        return written_integer(decimal_to_integer(negative, *head), text);
    }
    // Base 60, most significant part first: "1:30:15" is 1, then 1 * 60 + 30 = 90, then 90 * 60 +
    // 15 = 5415. A plain "12:30" is therefore the integer 750, not text.
    acc.push_digits(10, *head);
    std::string_view rest = body.substr(colon);
    // At the start of each round rest begins with ':'; it is cut back to the next colon, or
    // emptied after the last segment.
    while (!rest.empty()) {
        rest.remove_prefix(1); // the ':'
        const std::size_t next = rest.find(':');
        const std::optional<int> segment = sexagesimal_segment(rest.substr(0, next));
        if (!segment) {
            return std::nullopt;
        }
        acc.push(60, static_cast<std::uint64_t>(*segment));
        rest = next == std::string_view::npos ? std::string_view() : rest.substr(next);
    }
    return written_integer(acc.finish(negative), text);
}

// [-+]?([0-9][0-9_]*)?\.[0-9_]*([eE][-+][0-9]+)? with at least one digit | [-+]?\.(inf|Inf|INF) |
// \.(nan|NaN|NAN) | [-+]?[0-9][0-9_]*(:[0-5]?[0-9])+\.[0-9_]*
[[nodiscard]] std::optional<double> match_real(std::string_view text) {
    // Compared before the sign is split off, so a signed ".nan" is not a number here.
    if (text == ".nan" || text == ".NaN" || text == ".NAN") {
        return std::numeric_limits<double>::quiet_NaN();
    }
    std::string_view body = text;
    const bool negative = take_sign(body);
    if (body == ".inf" || body == ".Inf" || body == ".INF") {
        return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    }
    // The point is mandatory. "1e3" has none, so resolve_plain_scalar leaves it as text.
    const std::size_t point = body.find('.');
    if (point == std::string_view::npos) {
        return std::nullopt;
    }
    const std::string_view before = body.substr(0, point);
    std::string_view after = body.substr(point + 1);

    // Base 60 with a fraction: "1:30.5" is 1 * 60 + 30 = 90, plus 0.5. Only the part before the
    // point may hold colons.
    const std::size_t colon = before.find(':');
    if (colon != std::string_view::npos) {
        const std::string_view head = before.substr(0, colon);
        const std::optional<std::string> head_digits = yaml_digits(head, 10);
        const std::optional<std::string> fraction = yaml_digits(after, 10);
        // Unlike the integer form, the head may start with 0: "0:30.5" is 30.5.
        if (head.empty() || !is_digit(head.front()) || !head_digits || !fraction) {
            return std::nullopt;
        }
        double value = decimal_to_double(*head_digits);
        std::string_view rest = before.substr(colon);
        while (!rest.empty()) {
            rest.remove_prefix(1);
            const std::size_t next = rest.find(':');
            const std::optional<int> segment = sexagesimal_segment(rest.substr(0, next));
            if (!segment) {
                return std::nullopt;
            }
            value = value * 60.0 + *segment;
            rest = next == std::string_view::npos ? std::string_view() : rest.substr(next);
        }
        // The added zero supplies a digit when nothing follows the point, as in "1:30.", and never
        // changes the value. The sign comes last, so it covers the fraction too.
        value += decimal_to_double("0." + *fraction + "0");
        return negative ? -value : value;
    }

    // Nothing before the point is fine, as in ".5", but a leading underscore is not.
    if (!before.empty() && !is_digit(before.front())) {
        return std::nullopt;
    }
    const std::optional<std::string> whole = yaml_digits(before, 10);
    if (!whole) {
        return std::nullopt;
    }
    std::string exponent;
    const std::size_t e = after.find_first_of("eE");
    if (e != std::string_view::npos) {
        const std::string_view exp = after.substr(e + 1);
        // The exponent needs an explicit sign and at least one digit, without underscores:
        // "1.5e+3" is 1500, "1.5e3" is no real. The length test comes first because exp[0] is read
        // after it.
        if (exp.size() < 2 || (exp[0] != '+' && exp[0] != '-') ||
            !run_digits(exp.substr(1), 10, UnderscoreRule::none)) {
            return std::nullopt;
        }
        exponent = std::string("e").append(exp);
        after = after.substr(0, e);
    }
    const std::optional<std::string> fraction = yaml_digits(after, 10);
    // Each side of the point may be empty, but not both, so "." and "._" are refused.
    if (!fraction || (whole->empty() && fraction->empty())) {
        return std::nullopt;
    }
    // Rebuilt with a digit on both sides of the point: "-.5" is read as "-0.50" and "1_0.e+2" as
    // "10.0e+2".
    return decimal_to_double((negative ? "-" : "") + (whole->empty() ? "0" : *whole) + "." + *fraction + "0" +
                             exponent);
}

// ok tells a field that was read as zero, such as "00", from one that was absent.
struct DigitField {
    int value = 0;
    bool ok = false;
};

// Reads `min_len` to `max_len` digits from the front of `text`.
[[nodiscard]] DigitField take_digits(std::string_view& text, std::size_t min_len, std::size_t max_len) {
    // On failure text is left as it was. Digits beyond max_len stay in text, so a five-digit year
    // fails at the '-' expected next; the small limits used here also keep value from overflowing.
    std::size_t n = 0;
    int value = 0;
    while (n < max_len && n < text.size() && is_digit(text[n])) {
        value = value * 10 + (text[n] - '0');
        ++n;
    }
    if (n < min_len) {
        return {};
    }
    text.remove_prefix(n);
    return {value, true};
}

// Consumes only on a match, so calls can be chained to try one character after another.
[[nodiscard]] bool take_char(std::string_view& text, char c) {
    if (text.empty() || text.front() != c) {
        return false;
    }
    text.remove_prefix(1);
    return true;
}

// month must be 1 to 12, otherwise at() throws. The century rule makes 2000 a leap year and 1900
// an ordinary one.
[[nodiscard]] int days_in_month(int year, int month) {
    static constexpr std::array<int, 12> DAYS{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : DAYS.at(static_cast<std::size_t>(month - 1));
}

// The difference between no and invalid decides what happens to the text: no leaves it free to be
// something else, invalid makes timestamp_value throw.
enum class TimestampMatch { no, valid, invalid };

// YAML 1.1 timestamp: yyyy-mm-dd, or yyyy-m-d, a 'T' or blanks, h:mm:ss, an optional fraction and
// an optional zone (Z or +-h[:mm], after optional blanks).
[[nodiscard]] TimestampMatch match_timestamp(std::string_view text) {
    // The form is checked to the end before the ranges decide. "2024-13-01" is invalid, but
    // "2024-13-01x" is no timestamp at all and can still be text.
    std::string_view rest = text;
    const DigitField year = take_digits(rest, 4, 4);
    if (!year.ok || !take_char(rest, '-')) {
        return TimestampMatch::no;
    }
    // The digit count comes from how much rest shrinks, since DigitField doesn't carry it; the
    // date-only form needs it.
    const std::size_t month_start = rest.size();
    const DigitField month = take_digits(rest, 1, 2);
    const std::size_t month_len = month_start - rest.size();
    if (!month.ok || !take_char(rest, '-')) {
        return TimestampMatch::no;
    }
    const std::size_t day_start = rest.size();
    const DigitField day = take_digits(rest, 1, 2);
    const std::size_t day_len = day_start - rest.size();
    if (!day.ok) {
        return TimestampMatch::no;
    }
    // The month range is tested before days_in_month is called, which relies on it.
    const bool date_valid = month.value >= 1 && month.value <= 12 && day.value >= 1 &&
                            day.value <= days_in_month(year.value, month.value);
    if (rest.empty()) {
        // A date alone needs two-digit month and day: "2024-1-5" is no timestamp, while "2024-1-5
        // 10:00:00" is one.
        if (month_len != 2 || day_len != 2) {
            return TimestampMatch::no;
        }
        return date_valid ? TimestampMatch::valid : TimestampMatch::invalid;
    }
    // A lower-case 't' is accepted too, but no blanks around either letter.
    if (rest.front() == 'T' || rest.front() == 't') {
        rest.remove_prefix(1);
    } else if (rest.front() == ' ' || rest.front() == '\t') {
        while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) {
            rest.remove_prefix(1);
        }
    } else {
        return TimestampMatch::no;
    }
    const DigitField hour = take_digits(rest, 1, 2);
    if (!hour.ok || !take_char(rest, ':')) {
        return TimestampMatch::no;
    }
    const DigitField minute = take_digits(rest, 2, 2);
    if (!minute.ok || !take_char(rest, ':')) {
        return TimestampMatch::no;
    }
    const DigitField second = take_digits(rest, 2, 2);
    if (!second.ok) {
        return TimestampMatch::no;
    }
    // The digits are skipped, not evaluated, and there may be none: the timestamp value keeps the
    // text as written.
    if (take_char(rest, '.')) {
        while (!rest.empty() && is_digit(rest.front())) {
            rest.remove_prefix(1);
        }
    }
    bool zone_valid = true;
    if (!rest.empty()) {
        // Blanks here must lead to a zone; with nothing after them the text is no timestamp.
        while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) {
            rest.remove_prefix(1);
        }
        if (take_char(rest, 'Z')) {
            // UTC
        } else if (take_char(rest, '+') || take_char(rest, '-')) {
            const DigitField zone_hour = take_digits(rest, 1, 2);
            if (!zone_hour.ok) {
                return TimestampMatch::no;
            }
            int zone_minute = 0;
            if (take_char(rest, ':')) {
                const DigitField zm = take_digits(rest, 2, 2);
                if (!zm.ok) {
                    return TimestampMatch::no;
                }
                zone_minute = zm.value;
            }
            zone_valid = zone_hour.value <= 23 && zone_minute <= 59;
        } else {
            return TimestampMatch::no;
        }
        // Refuses leftovers such as the "30" in "+0530", because zone minutes are read only after
        // a ':'.
        if (!rest.empty()) {
            return TimestampMatch::no;
        }
    }
    // Second 60 and hour 24 are out of range, so "23:59:60" with a proper date is invalid, not
    // text.
    const bool time_valid = hour.value <= 23 && minute.value <= 59 && second.value <= 59 && zone_valid;
    return date_valid && time_valid ? TimestampMatch::valid : TimestampMatch::invalid;
}

// Returns -1 for characters outside the alphabet. That includes '=' and blanks, which
// decode_base64 handles before it calls this.
[[nodiscard]] int base64_value(char c) {
    if (c >= 'A' && c <= 'Z') {
        return c - 'A';
    }
    if (c >= 'a' && c <= 'z') {
        return c - 'a' + 26;
    }
    if (is_digit(c)) {
        return c - '0' + 52;
    }
    if (c == '+') {
        return 62;
    }
    if (c == '/') {
        return 63;
    }
    return -1;
}

// Base64 with line breaks and blanks between the characters, as !!binary is usually written.
[[nodiscard]] std::optional<std::string> decode_base64(std::string_view text) {
    // Each symbol adds 6 bits, and a byte leaves as soon as 8 are there. "TQ==" gives 19 and 16,
    // so buffer is 19 * 64 + 16 = 1232 with 12 bits; 1232 >> 4 is 77, the byte 'M', and the 4 bits
    // left over are dropped.
    std::string bytes;
    std::uint32_t buffer = 0;
    int bits = 0;
    int padding = 0;
    std::size_t symbols = 0;
    for (const char c : text) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            continue;
        }
        if (c == '=') {
            ++padding;
            ++symbols;
            continue;
        }
        const int value = base64_value(c);
        // Once a '=' was seen, only further '=' and blanks may follow.
        if (value < 0 || padding > 0) {
            return std::nullopt;
        }
        ++symbols;
        // Bits already written out are not cleared: they shift off the top of the unsigned buffer,
        // and the mask below hides the rest.
        buffer = (buffer << 6) | static_cast<std::uint32_t>(value);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            bytes += static_cast<char>((buffer >> bits) & 0xFFu);
        }
    }
    // Padding counts towards the groups of four, so unpadded input of another length is refused.
    // Empty input passes and gives no bytes.
    if (symbols % 4 != 0 || padding > 2) {
        return std::nullopt;
    }
    return bytes;
}

// Nullopt means the text doesn't have the form.
[[nodiscard]] std::optional<ConfigValue> timestamp_value(std::string_view text) {
    switch (match_timestamp(text)) {
    case TimestampMatch::valid:
        return ConfigValue::timestamp(std::string(text));
    case TimestampMatch::invalid:
        throw ScalarError("\"" + std::string(text) +
                          "\" has the form of a timestamp but names no valid time");
    case TimestampMatch::no:
        break;
    }
    return std::nullopt;
}

} // namespace

// Integers contain no point and reals must have one, so those two matchers never claim the same
// text. Text is the fallback for whatever no matcher takes, but a plain "2024-02-30" throws and
// doesn't reach it.
ConfigValue resolve_plain_scalar(std::string_view text) {
    if (is_null_spelling(text)) {
        return ConfigValue();
    }
    if (const std::optional<bool> b = bool_spelling(text)) {
        return ConfigValue::boolean(*b);
    }
    if (std::optional<ConfigInteger> i = match_integer(text)) {
        return ConfigValue::integer(std::move(*i));
    }
    if (const std::optional<double> r = match_real(text)) {
        return ConfigValue::real(*r);
    }
    if (std::optional<ConfigValue> t = timestamp_value(text)) {
        return *t;
    }
    return ConfigValue::text(std::string(text));
}

// Must name the same types as the branches of construct_tagged_scalar. That function returns
// nullopt for an unknown type and for unfitting text alike; this test tells the two apart.
bool is_standard_scalar_type(std::string_view type) {
    return type == "str" || type == "int" || type == "float" || type == "bool" || type == "null" ||
           type == "binary" || type == "timestamp";
}

// With "str" the text is taken unexamined, so "yes" or an empty string stays text where
// resolve_plain_scalar would give a boolean or null.
std::optional<ConfigValue> construct_tagged_scalar(std::string_view type, std::string_view text) {
    if (type == "str") {
        return ConfigValue::text(std::string(text));
    }
    if (type == "null") {
        return is_null_spelling(text) ? std::optional(ConfigValue()) : std::nullopt;
    }
    if (type == "bool") {
        const std::optional<bool> b = bool_spelling(text);
        return b ? std::optional(ConfigValue::boolean(*b)) : std::nullopt;
    }
    if (type == "int") {
        std::optional<ConfigInteger> i = match_integer(text);
        return i ? std::optional(ConfigValue::integer(std::move(*i))) : std::nullopt;
    }
    if (type == "float") {
        // From the strictest reading to the most lenient. The YAML integer forms come before
        // number_from_text, so "010" becomes 8.0 by the octal rule and "1:30" becomes 90.0.
        if (const std::optional<double> r = match_real(text)) {
            return ConfigValue::real(*r);
        }
        if (const std::optional<ConfigInteger> i = match_integer(text)) {
            return ConfigValue::real(i->approximate);
        }
        if (const std::optional<double> r = number_from_text(text)) {
            return ConfigValue::real(*r);
        }
        return std::nullopt;
    }
    if (type == "timestamp") {
        return timestamp_value(text);
    }
    if (type == "binary") {
        std::optional<std::string> bytes = decode_base64(text);
        return bytes ? std::optional(ConfigValue::binary(std::move(*bytes))) : std::nullopt;
    }
    return std::nullopt;
}
