/*
 * Turns one configuration value at a time into an int, double, text, flag, colour or name,
 * choosing by the kind the value was parsed as. A value either converts or ends in a SettingsError
 * that names its key path; no default is put in its place. Two throwing helpers keep apart a value
 * that can't be read as the target and one that can but doesn't fit, and the integer conversions
 * share one check against the limits of int. Nothing is kept between calls, so their order doesn't
 * matter.
 */
#include "setting_conversions.h"

#include "decimal_text.h"
#include "value_description.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

namespace {

[[noreturn]] void unconvertible(const ConfigValue& value, const std::string& path,
                                const std::string& expected) {
    throw SettingsError("Configuration key \"" + path + "\": " + describe_value(value) + " is not " +
                        expected + ".");
}

[[noreturn]] void out_of_range(const ConfigValue& value, const std::string& path, const std::string& range) {
    throw SettingsError("Configuration key \"" + path + "\": " + describe_value(value) +
                        " is out of range (" + range + ").");
}

[[nodiscard]] std::string int_range() {
    return std::to_string(std::numeric_limits<int>::min()) + " to " +
           std::to_string(std::numeric_limits<int>::max());
}

// Empty when the integer has no exact value or lies outside int, so the cast at the end can't
// change the number. Callers turn an empty result into a message with their own path.
[[nodiscard]] std::optional<int> fitting_int(const ConfigInteger& i) {
    if (!i.exact || *i.exact < std::numeric_limits<int>::min() ||
        *i.exact > std::numeric_limits<int>::max()) {
        return std::nullopt;
    }
    return static_cast<int>(*i.exact);
}

} // namespace

int to_int_setting(const ConfigValue& value, const std::string& path) {
    std::optional<ConfigInteger> integer;
    switch (value.kind()) {
    case ConfigKind::boolean:
        return value.as_bool() ? 1 : 0;
    case ConfigKind::integer:
        integer = value.as_integer();
        break;
    case ConfigKind::real: {
        const double r = value.as_real();
        // NaN has to be caught here: it compares false with both limits below and would reach the
        // cast, which is undefined for it.
        if (!std::isfinite(r)) {
            unconvertible(value, path, "an integer");
        }
        // Truncating comes before the range check, so 2147483647.9 still fits a 32-bit int, and
        // -2.9 becomes -2.
        const double truncated = std::trunc(r);
        if (truncated < std::numeric_limits<int>::min() || truncated > std::numeric_limits<int>::max()) {
            out_of_range(value, path, int_range());
        }
        return static_cast<int>(truncated);
    }
    case ConfigKind::text:
        integer = integer_from_text(value.as_text());
        if (!integer) {
            unconvertible(value, path, "an integer");
        }
        break;
    default:
        unconvertible(value, path, "an integer");
    }
    const std::optional<int> fitted = fitting_int(*integer);
    if (!fitted) {
        out_of_range(value, path, int_range());
    }
    return *fitted;
}

double to_double_setting(const ConfigValue& value, const std::string& path) {
    switch (value.kind()) {
    case ConfigKind::boolean:
        return value.as_bool() ? 1.0 : 0.0;
    case ConfigKind::integer: {
        const double approximate = value.as_integer().approximate;
        if (!std::isfinite(approximate)) {
            out_of_range(value, path, "too large for a floating-point number");
        }
        return approximate;
    }
    case ConfigKind::real:
        return value.as_real();
    case ConfigKind::text:
        if (const std::optional<double> number = number_from_text(value.as_text())) {
            return *number;
        }
        break;
    default:
        break;
    }
    // Reached by text that holds no number and by the kinds without a case of their own, such as
    // null or a sequence.
    unconvertible(value, path, "a number");
}

std::string to_text_setting(const ConfigValue& value, const std::string& path) {
    if (!value.is(ConfigKind::text)) {
        unconvertible(value, path, "a text");
    }
    return value.as_text();
}

bool to_flag_setting(const ConfigValue& value) {
    return value.truthy();
}

int to_channel_number(const ConfigValue& value, const std::string& path) {
    if (!value.is(ConfigKind::integer)) {
        unconvertible(value, path, "an integer channel number");
    }
    const std::optional<int> fitted = fitting_int(value.as_integer());
    if (!fitted) {
        out_of_range(value, path, int_range());
    }
    return *fitted;
}

RgbColor to_color(const ConfigValue& value, const std::string& path) {
    // The kind is tested first, so the items are counted only for a sequence.
    if (!value.is(ConfigKind::sequence) || value.items().size() != 3) {
        unconvertible(value, path, "a colour [red, green, blue] of three integers 0 to 255");
    }
    int components[3] = {};
    for (std::size_t i = 0; i < 3; ++i) {
        const ConfigValue& item = value.items()[i];
        const std::string item_path = path + "[" + std::to_string(i) + "]";
        if (!item.is(ConfigKind::integer)) {
            unconvertible(item, item_path, "an integer 0 to 255");
        }
        const std::optional<std::int64_t> exact = item.as_integer().exact;
        // An integer without an exact value counts as out of range, as do -1 and 256; the message
        // names the single component, such as "color[1]".
        if (!exact || *exact < 0 || *exact > 255) {
            out_of_range(item, item_path, "0 to 255");
        }
        components[i] = static_cast<int>(*exact);
    }
    return RgbColor{components[0], components[1], components[2]};
}

std::string to_class_name(const ConfigValue& value, const std::string& path) {
    std::optional<std::string> text = scalar_as_text(value);
    if (!text) {
        unconvertible(value, path, "a class name");
    }
    // Dereferencing the optional gives an lvalue, so without the move the text would be copied.
    return std::move(*text);
}
