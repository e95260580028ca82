/*
 * Walks through a text one character at a time and describes the first one that YAML may not
 * contain. decode_one validates a UTF-8 sequence, is_printable judges its code point, and
 * find_text_problem advances by the decoded length while it keeps the line and column for the
 * message. Nothing is stored between calls.
 */
#include "yaml_text_check.h"

#include <cstdint>
#include <cstdio>

namespace {

[[nodiscard]] bool is_printable(std::uint32_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0x7E) || c == 0x85 ||
           (c >= 0xA0 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

// Length of the UTF-8 sequence at the start of `bytes` and its code point; length 0 when invalid
// (bad lead or continuation byte, overlong form, surrogate, beyond U+10FFFF, cut short).
struct Decoded {
    std::size_t length = 0;
    std::uint32_t code_point = 0;
};

// Needs at least one byte, since the lead byte is read unchecked. For C3 A9 the lead gives 3, and
// (3 << 6) | 0x29 gives U+00E9 with length 2.
[[nodiscard]] Decoded decode_one(std::string_view bytes) {
    const auto lead = static_cast<unsigned char>(bytes[0]);
    if (lead < 0x80) {
        return {1, lead};
    }
    std::size_t length = 0;
    std::uint32_t code_point = 0;
    // The smallest code point that needs this length. C0 80 decodes to 0, below 0x80, and is
    // refused as overlong.
    std::uint32_t minimum = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        code_point = lead & 0x1Fu;
        minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        code_point = lead & 0x0Fu;
        minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        code_point = lead & 0x07u;
        minimum = 0x10000;
    } else {
        return {};
    }
    // Must come before the loop, which reads up to `length` bytes.
    if (bytes.size() < length) {
        return {};
    }
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(bytes[i]);
        if ((next & 0xC0) != 0x80) {
            return {};
        }
        code_point = (code_point << 6) | (next & 0x3Fu);
    }
    if (code_point < minimum || code_point > 0x10FFFF || (code_point >= 0xD800 && code_point <= 0xDFFF)) {
        return {};
    }
    return {length, code_point};
}

[[nodiscard]] std::string position(std::size_t line, std::size_t column) {
    return "line " + std::to_string(line) + ", column " + std::to_string(column) + ": ";
}

} // namespace

std::optional<std::string> find_text_problem(std::string_view text) {
    std::size_t line = 1;
    std::size_t column = 1;
    std::size_t offset = 0;
    while (offset < text.size()) {
        const Decoded d = decode_one(text.substr(offset));
        if (d.length == 0) {
            char byte[8];
            std::snprintf(byte, sizeof byte, "0x%02X",
                          static_cast<unsigned>(static_cast<unsigned char>(text[offset])));
            return position(line, column) + "invalid UTF-8 (byte " + byte + ")";
        }
        if (!is_printable(d.code_point)) {
            char name[16];
            // At least four digits, as in U+0007; the longest form, U+10FFFF, fits the buffer.
            std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(d.code_point));
            return position(line, column) + "the character " + name + " is not allowed in YAML";
        }
        if (d.code_point == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
        offset += d.length;
    }
    return std::nullopt;
}
