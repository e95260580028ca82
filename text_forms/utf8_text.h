#pragma once
// Text forms: depends on nothing beyond the standard library; no Qt, no yaml-cpp.
//
// Decoding UTF-8, strictly: no overlong forms, no surrogates, nothing beyond U+10FFFF.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

/// One character decoded from the front of a byte string.
struct Utf8Char {
    std::size_t length = 0; ///< bytes taken; 0 when no valid UTF-8 sequence starts there
    std::uint32_t code_point = 0;
};

/// The character at the start of `bytes` (which is not empty).
[[nodiscard]] Utf8Char decode_utf8_char(std::string_view bytes);

/// True when all of `bytes` is valid UTF-8 (an empty string is).
[[nodiscard]] bool is_valid_utf8(std::string_view bytes);

/// `bytes` with every byte left out that doesn't belong to a valid UTF-8 sequence.
[[nodiscard]] std::string utf8_dropping_invalid(std::string_view bytes);
