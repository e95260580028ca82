#pragma once
// What the program shows of an amplifier library's error text that isn't UTF-8, for tests that feed
// such bytes in: elsewhere the text with those bytes left out (`dropped`); on Windows the bytes are read
// in the ANSI code page instead, so there the expectation is the raw bytes so read. The decoding itself
// is shown in tests/windows.

#include <string>
#include <string_view>

#ifdef _WIN32
#include "code_page_text.h"
#endif

inline std::string shown_library_text([[maybe_unused]] std::string_view raw, std::string dropped) {
#ifdef _WIN32
    if (std::optional<std::string> text = utf8_from_ansi_code_page(raw))
        return *text;
#endif
    return dropped;
}
