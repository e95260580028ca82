#pragma once
// Windows only: 8-bit text in a Windows code page, as UTF-8.

#include <optional>
#include <string>
#include <string_view>

/// `bytes` read in the Windows code page `code_page` (1252, 1251, 932, ...), as UTF-8. Nothing when
/// the system can't convert them, or when the code page is UTF-8 itself (65001), which
/// would turn bytes that aren't UTF-8 into replacement characters.
[[nodiscard]] std::optional<std::string> utf8_from_code_page(std::string_view bytes, unsigned code_page);

/// `bytes` read in the process's ANSI code page (GetACP), as utf8_from_code_page gives them.
[[nodiscard]] std::optional<std::string> utf8_from_ansi_code_page(std::string_view bytes);
