/*
 * Converts 8-bit text to UTF-8 by way of UTF-16, as the Windows calls convert only to or from wide
 * characters. Both steps call twice, once for the size and once for the text, and a failed call
 * gives nothing.
 */
#include "code_page_text.h"

#include <windows.h>

#include <climits>

std::optional<std::string> utf8_from_code_page(std::string_view bytes, unsigned code_page) {
    if (code_page == CP_UTF8 || bytes.size() > INT_MAX)
        return std::nullopt;
    // A length of zero counts as an error to the conversion calls, so empty text is answered
    // before them.
    if (bytes.empty())
        return std::string();
    const int byte_count = static_cast<int>(bytes.size());
    const int wide_count = MultiByteToWideChar(code_page, 0, bytes.data(), byte_count, nullptr, 0);
    if (wide_count <= 0)
        return std::nullopt;
    std::wstring wide(static_cast<std::size_t>(wide_count), L'\0');
    if (MultiByteToWideChar(code_page, 0, bytes.data(), byte_count, wide.data(), wide_count) != wide_count)
        return std::nullopt;
    const int utf8_count =
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), wide_count, nullptr, 0, nullptr, nullptr);
    if (utf8_count <= 0)
        return std::nullopt;
    std::string text(static_cast<std::size_t>(utf8_count), '\0');
    if (WideCharToMultiByte(CP_UTF8, 0, wide.data(), wide_count, text.data(), utf8_count, nullptr, nullptr) !=
        utf8_count)
        return std::nullopt;
    return text;
}

std::optional<std::string> utf8_from_ansi_code_page(std::string_view bytes) {
    return utf8_from_code_page(bytes, GetACP());
}
