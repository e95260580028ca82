/*
 * Implements the configuration tree as small handles on shared, constant nodes, and turns its
 * values into key identities and message texts. The static factories are what creates nodes, each
 * pairing a kind with the payload that belongs to it; the accessors check that pairing and throw
 * when the caller asks for something else. Callers therefore look at the kind first, as the
 * switches in the functions further down do. A null value has no node at all, so code that touches
 * the node must rule that case out.
 */
#include "config_value.h"

#include "number_format.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <utility>
#include <variant>

// The kind is stored beside the payload because the payload alone is ambiguous: text, timestamp
// and binary all hold a string, sequence, omap and pairs all hold a Sequence, mapping and set both
// hold a Mapping. A new factory must keep kind and payload in step, since the accessors rely on
// it.
struct ConfigValue::Data {
    ConfigKind kind;
    std::variant<bool, ConfigInteger, double, std::string, Sequence, Mapping> payload;
};

namespace {

[[noreturn]] void wrong_kind(const char* accessor) {
    throw std::logic_error(std::string("ConfigValue::") + accessor + " called on a value of another kind");
}

} // namespace

ConfigInteger ConfigInteger::from(std::int64_t value) {
    return ConfigInteger{value, static_cast<double>(value), std::to_string(value)};
}

ConfigInteger ConfigInteger::from(const IntegerReading& reading, std::string written) {
    ConfigInteger result;
    result.written = std::move(written);
    result.approximate = reading.approximate;
    constexpr auto MAX_POSITIVE = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    // The negative side reaches one further than the positive: 9223372036854775808 is out of range
    // as it stands but fits with a minus sign. Out of range, the result keeps only the approximate
    // value and the source text.
    if (reading.overflow || reading.magnitude > MAX_POSITIVE + (reading.negative ? 1 : 0)) {
        return result;
    }
    if (reading.negative) {
        // The lowest value is named directly because its magnitude does not fit a signed 64-bit
        // integer, so it could not be converted first and negated afterwards.
        result.exact = reading.magnitude == MAX_POSITIVE + 1 ? std::numeric_limits<std::int64_t>::min()
                                                             : -static_cast<std::int64_t>(reading.magnitude);
    } else {
        result.exact = static_cast<std::int64_t>(reading.magnitude);
    }
    return result;
}

// An octal 010 thus reads as 8 in messages, while a number beyond 64 bits appears as the file has
// it.
std::string ConfigInteger::to_string() const {
    return exact ? std::to_string(*exact) : written;
}

ConfigValue::ConfigValue() = default;

ConfigValue::ConfigValue(std::shared_ptr<const Data> data) : data_(std::move(data)) {}

ConfigValue ConfigValue::boolean(bool value) {
    return ConfigValue(std::make_shared<const Data>(Data{ConfigKind::boolean, value}));
}

ConfigValue ConfigValue::integer(ConfigInteger value) {
    return ConfigValue(std::make_shared<const Data>(Data{ConfigKind::integer, std::move(value)}));
}

ConfigValue ConfigValue::integer(std::int64_t value) {
    return integer(ConfigInteger::from(value));
}

ConfigValue ConfigValue::real(double value) {
    return ConfigValue(std::make_shared<const Data>(Data{ConfigKind::real, value}));
}

ConfigValue ConfigValue::text(std::string value) {
    return ConfigValue(std::make_shared<const Data>(Data{ConfigKind::text, std::move(value)}));
}

ConfigValue ConfigValue::timestamp(std::string written) {
    return ConfigValue(std::make_shared<const Data>(Data{ConfigKind::timestamp, std::move(written)}));
}

ConfigValue ConfigValue::binary(std::string bytes) {
    return ConfigValue(std::make_shared<const Data>(Data{ConfigKind::binary, std::move(bytes)}));
}

ConfigValue ConfigValue::sequence(Sequence items) {
    return ConfigValue(std::make_shared<const Data>(Data{ConfigKind::sequence, std::move(items)}));
}

ConfigValue ConfigValue::mapping(Mapping entries) {
    return ConfigValue(std::make_shared<const Data>(Data{ConfigKind::mapping, std::move(entries)}));
}

ConfigValue ConfigValue::set(Mapping entries) {
    return ConfigValue(std::make_shared<const Data>(Data{ConfigKind::set, std::move(entries)}));
}

ConfigValue ConfigValue::omap(Sequence items) {
    return ConfigValue(std::make_shared<const Data>(Data{ConfigKind::omap, std::move(items)}));
}

ConfigValue ConfigValue::pairs(Sequence items) {
    return ConfigValue(std::make_shared<const Data>(Data{ConfigKind::pairs, std::move(items)}));
}

ConfigKind ConfigValue::kind() const {
    return data_ ? data_->kind : ConfigKind::null;
}

bool ConfigValue::as_bool() const {
    if (kind() != ConfigKind::boolean) {
        wrong_kind("as_bool");
    }
    return std::get<bool>(data_->payload);
}

const ConfigInteger& ConfigValue::as_integer() const {
    if (kind() != ConfigKind::integer) {
        wrong_kind("as_integer");
    }
    return std::get<ConfigInteger>(data_->payload);
}

double ConfigValue::as_real() const {
    if (kind() != ConfigKind::real) {
        wrong_kind("as_real");
    }
    return std::get<double>(data_->payload);
}

// Tests the payload rather than the kind, so one accessor serves all three string kinds. The
// reference stays valid as long as some handle keeps the node alive.
const std::string& ConfigValue::as_text() const {
    if (!data_ || !std::holds_alternative<std::string>(data_->payload)) {
        wrong_kind("as_text");
    }
    return std::get<std::string>(data_->payload);
}

const ConfigValue::Sequence& ConfigValue::items() const {
    if (!data_ || !std::holds_alternative<Sequence>(data_->payload)) {
        wrong_kind("items");
    }
    return std::get<Sequence>(data_->payload);
}

const ConfigValue::Mapping& ConfigValue::entries() const {
    if (!data_ || !std::holds_alternative<Mapping>(data_->payload)) {
        wrong_kind("entries");
    }
    return std::get<Mapping>(data_->payload);
}

// Scans in file order; keys are distinct, so the first match is the only one. The kind is tested
// before as_text because that accessor throws for an integer key and would also accept a timestamp
// or binary key. The returned pointer lives as long as the node.
const ConfigValue* ConfigValue::find(std::string_view key) const {
    if (kind() != ConfigKind::mapping) {
        return nullptr;
    }
    for (const Entry& entry : entries()) {
        if (entry.key.is(ConfigKind::text) && entry.key.as_text() == key) {
            return &entry.value;
        }
    }
    return nullptr;
}

bool ConfigValue::truthy() const {
    switch (kind()) {
    case ConfigKind::null:
        return false;
    case ConfigKind::boolean:
        return as_bool();
    case ConfigKind::integer:
        // A value outside 64 bits is never zero.
        return !as_integer().exact || *as_integer().exact != 0;
    case ConfigKind::real:
        return as_real() != 0.0; // NaN counts as true
    case ConfigKind::text:
        return !as_text().empty();
    case ConfigKind::sequence:
    case ConfigKind::omap:
    case ConfigKind::pairs:
        return !items().empty();
    case ConfigKind::mapping:
    case ConfigKind::set:
        return !entries().empty();
    // Both count as true whatever they hold, even binary data of zero bytes.
    case ConfigKind::timestamp:
    case ConfigKind::binary:
        break;
    }
    return true;
}

std::optional<std::string> key_identity(const ConfigValue& key) {
    switch (key.kind()) {
    case ConfigKind::null:
        return std::string("~");
    case ConfigKind::boolean:
        return std::string(key.as_bool() ? "i1" : "i0");
    case ConfigKind::integer: {
        const ConfigInteger& i = key.as_integer();
        if (i.exact) {
            return std::string("i").append(std::to_string(*i.exact));
        }
        // Without an exact value the source text has to serve. Underscores and plus signs are
        // dropped, so +18446744073709551616 and 18_446744073709551616 both give
        // "I18446744073709551616".
        std::string digits = "I";
        for (const char c : i.written) {
            if (c != '_' && c != '+') {
                digits += c;
            }
        }
        return digits;
    }
    case ConfigKind::real: {
        const double r = key.as_real();
        if (std::isnan(r)) {
            return std::nullopt;
        }
        constexpr double TWO_TO_63 = 9223372036854775808.0;
        // Whole reals take the integer form so that they match integer keys; -0.0 becomes "i0".
        // The upper bound is strict because 2^63 itself does not fit the cast, whereas -2^63 does.
        // Infinities pass the trunc test but fail the range test and go on to the bit pattern.
        if (std::trunc(r) == r && r >= -TWO_TO_63 && r < TWO_TO_63) {
            return std::string("i").append(std::to_string(static_cast<std::int64_t>(r)));
        }
        // The bit pattern identifies the double exactly, with no rounding through decimal text:
        // 0.5 gives "r4602678819172646912".
        std::uint64_t bits = 0;
        std::memcpy(&bits, &r, sizeof bits);
        return std::string("r").append(std::to_string(bits));
    }
    case ConfigKind::text:
        return "s" + key.as_text();
    case ConfigKind::timestamp:
        return "t" + key.as_text();
    case ConfigKind::binary:
        return "b" + key.as_text();
    case ConfigKind::sequence:
    case ConfigKind::mapping:
    case ConfigKind::set:
    case ConfigKind::omap:
    case ConfigKind::pairs:
        break;
    }
    return std::nullopt;
}

// The limit counts bytes of the source, not of the result, which can be longer through escapes,
// dots and quotes.
std::string quoted_excerpt(std::string_view text, std::size_t limit) {
    std::string shown = "\"";
    for (std::size_t i = 0; i < text.size() && i < limit; ++i) {
        // Without the unsigned type, bytes from 0x80 up could be negative, pass the test for
        // control characters and break UTF-8 text into escapes.
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '\n') {
            shown += "\\n";
        } else if (c == '\t') {
            shown += "\\t";
        } else if (c == '"' || c == '\\') {
            shown += '\\';
            shown += static_cast<char>(c);
        } else if (c < 0x20 || c == 0x7F) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned>(c));
            shown += escaped;
        } else {
            shown += static_cast<char>(c);
        }
    }
    if (text.size() > limit) {
        shown += "...";
    }
    return shown + "\"";
}

namespace {

// Texts in value descriptions are cut after this many bytes.
constexpr std::size_t DESCRIBED_TEXT_LIMIT = 60;

[[nodiscard]] std::string count(std::size_t n, const char* singular, const char* plural) {
    return std::to_string(n) + " " + (n == 1 ? singular : plural);
}

} // namespace

std::string describe_value(const ConfigValue& value) {
    switch (value.kind()) {
    case ConfigKind::null:
        return "null";
    case ConfigKind::boolean:
        return value.as_bool() ? "boolean true" : "boolean false";
    case ConfigKind::integer:
        return "integer " + value.as_integer().to_string();
    case ConfigKind::real:
        return "real " + format_shortest(value.as_real(), ShortestLayout::compact);
    case ConfigKind::text:
        return "text " + quoted_excerpt(value.as_text(), DESCRIBED_TEXT_LIMIT);
    case ConfigKind::timestamp:
        return "timestamp " + value.as_text();
    case ConfigKind::binary:
        return "binary data of " + count(value.as_text().size(), "byte", "bytes");
    case ConfigKind::sequence:
        return "a sequence of " + count(value.items().size(), "item", "items");
    case ConfigKind::mapping:
        return "a mapping of " + count(value.entries().size(), "key", "keys");
    case ConfigKind::set:
        return "a set of " + count(value.entries().size(), "item", "items");
    case ConfigKind::omap:
        // Each item is a mapping of one entry, so the number of items is the number of keys.
        return "an ordered mapping of " + count(value.items().size(), "key", "keys");
    case ConfigKind::pairs:
        return "a sequence of " + count(value.items().size(), "pair", "pairs");
    }
    // Every kind returns above; only a kind added to the enumeration without a case here would
    // arrive.
    return "a value";
}

// Unlike describe_value, this names no kind and cuts nothing, so the result can serve as the value
// itself. Binary falls to the default although as_text would yield its bytes.
std::optional<std::string> scalar_as_text(const ConfigValue& value) {
    switch (value.kind()) {
    case ConfigKind::text:
    case ConfigKind::timestamp:
        return value.as_text();
    case ConfigKind::integer:
        return value.as_integer().to_string();
    case ConfigKind::real:
        return format_shortest(value.as_real(), ShortestLayout::compact);
    case ConfigKind::boolean:
        return std::string(value.as_bool() ? "true" : "false");
    default:
        return std::nullopt;
    }
}
