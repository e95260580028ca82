#pragma once
// The YAML 1.1 type repository for scalars: how a plain scalar resolves (boolean, null, integer,
// real, timestamp or text) and what a scalar under an explicit standard tag becomes.

#include "config_value.h"

#include <optional>
#include <stdexcept>
#include <string_view>

/// A scalar that has the form of a type but not a valid value of it (a timestamp on 2001-02-30).
class ScalarError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// Resolves an untagged plain scalar; "y" and "n" stay text, "010" is octal 8, "1e3" is text.
/// Throws ScalarError for a timestamp-shaped scalar that names no valid time.
[[nodiscard]] ConfigValue resolve_plain_scalar(std::string_view text);

/// Whether `type` is a scalar type of the repository: str, int, float, bool, null, binary, timestamp.
[[nodiscard]] bool is_standard_scalar_type(std::string_view type);

/// The value of `text` under the explicit tag !!`type` (one of the scalar types above). Nullopt when
/// the text is no valid value of that type (`!!int abc`).
[[nodiscard]] std::optional<ConfigValue> construct_tagged_scalar(std::string_view type,
                                                                 std::string_view text);
