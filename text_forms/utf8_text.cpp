/*
 * Decodes one character at a time from the front of a byte string; the two whole-string functions
 * loop over that decoder and advance by the length it reports. A length of 0 is the failure
 * signal, and they must test it before advancing or the loop would never end.
 */
#include "utf8_text.h"

Utf8Char decode_utf8_char(std::string_view bytes) {
    const auto lead = static_cast<unsigned char>(bytes[0]);
    if (lead < 0x80) {
        return {1, lead};
    }
    std::size_t length = 0;
    std::uint32_t code_point = 0;
    // The smallest code point that needs this length; C0 80 would decode to 0, below 0x80, and is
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
    if (bytes.size() < length) {
        return {};
    }
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(bytes[i]);
        if ((next & 0xC0) != 0x80) {
            return {};
        }
        // E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
        code_point = (code_point << 6) | (next & 0x3Fu);
    }
    if (code_point < minimum || code_point > 0x10FFFF || (code_point >= 0xD800 && code_point <= 0xDFFF)) {
        return {};
    }
    return {length, code_point};
}

bool is_valid_utf8(std::string_view bytes) {
    while (!bytes.empty()) {
        const Utf8Char c = decode_utf8_char(bytes);
        if (c.length == 0) {
            return false;
        }
        bytes.remove_prefix(c.length);
    }
    return true;
}

std::string utf8_dropping_invalid(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size());
    while (!bytes.empty()) {
        const Utf8Char c = decode_utf8_char(bytes);
        if (c.length == 0) {
            // Skips one byte only, so in E2 41 the 'A' survives.
            bytes.remove_prefix(1);
            continue;
        }
        text.append(bytes.substr(0, c.length));
        bytes.remove_prefix(c.length);
    }
    return text;
}
