/*
 * Renders a configuration value as text in two ways, both by a switch on its kind. describe_value
 * covers scalars and collections: it names the kind and then shows the content, or just a size for
 * binary data and collections. scalar_as_text gives the bare content and declines whatever has no
 * single-line reading. The two share shortest_real, so a real looks the same in an error message
 * and on display.
 */
#include "value_description.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace {

// NaN and the infinities leave first, because they contain no '.' and would otherwise end as
// "inf.0". The suffix keeps a real distinguishable from an integer: 3 becomes "3.0", while 100000
// is already "1e+05" and stays so.
[[nodiscard]] std::string shortest_real(double value) {
    if (std::isnan(value)) {
        return "nan";
    }
    if (std::isinf(value)) {
        return value < 0 ? "-inf" : "inf";
    }
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string text(buffer, result.ptr);
    if (text.find_first_of(".eE") == std::string::npos) {
        text += ".0";
    }
    return text;
}

// The limit counts input bytes, so escapes can make the result longer than 60 characters.
[[nodiscard]] std::string quoted_excerpt(const std::string& text) {
    constexpr std::size_t limit = 60;
    std::string shown = "\"";
    for (std::size_t i = 0; i < text.size() && i < limit; ++i) {
        // Unsigned, so that bytes from 0x80 up are not negative and taken for control characters.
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

[[nodiscard]] std::string count(std::size_t n, const char* singular, const char* plural) {
    return std::to_string(n) + " " + (n == 1 ? singular : plural);
}

} // namespace

// Text is quoted and shortened here, unlike in scalar_as_text.
std::string describe_value(const ConfigValue& value) {
    switch (value.kind()) {
    case ConfigKind::null:
        return "null";
    case ConfigKind::boolean:
        return value.as_bool() ? "boolean true" : "boolean false";
    case ConfigKind::integer:
        return "integer " + value.as_integer().to_string();
    case ConfigKind::real:
        return "real " + shortest_real(value.as_real());
    case ConfigKind::text:
        return "text " + quoted_excerpt(value.as_text());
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
        return "an ordered mapping of " + count(value.items().size(), "key", "keys");
    case ConfigKind::pairs:
        return "a sequence of " + count(value.items().size(), "pair", "pairs");
    }
    return "a value";
}

std::optional<std::string> scalar_as_text(const ConfigValue& value) {
    switch (value.kind()) {
    case ConfigKind::text:
    case ConfigKind::timestamp:
        return value.as_text();
    case ConfigKind::integer:
        return value.as_integer().to_string();
    case ConfigKind::real:
        return shortest_real(value.as_real());
    case ConfigKind::boolean:
        return std::string(value.as_bool() ? "true" : "false");
    default:
        return std::nullopt;
    }
}
