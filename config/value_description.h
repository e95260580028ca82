#pragma once
// How configuration values appear in messages and as display text.

#include "config_value.h"

#include <optional>
#include <string>

/// A short description for error messages: `integer 12`, `text "fast"`, `a sequence of 3 items`.
/// Long texts are cut, control characters escaped.
[[nodiscard]] std::string describe_value(const ConfigValue& value);

/// A scalar as an operator reads it: text unchanged, integers in decimal, reals in their shortest
/// exact form (3.0, 0.1, inf), booleans as true/false, timestamps as written. Nullopt for null,
/// binary data and collections.
[[nodiscard]] std::optional<std::string> scalar_as_text(const ConfigValue& value);
