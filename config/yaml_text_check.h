#pragma once
// What the YAML parser must never see: bytes that are no UTF-8, and characters YAML 1.1 forbids
// (control characters such as NUL, which also confuse the parser's encoding detection).

#include <optional>
#include <string>
#include <string_view>

/// The first problem of `text` as "line L, column C: ..." (counted from 1, columns in characters);
/// nullopt when the text is valid UTF-8 made of YAML-printable characters.
[[nodiscard]] std::optional<std::string> find_text_problem(std::string_view text);
