#pragma once
// Configuration, first stage: YAML text to values. Checks the text (UTF-8, characters YAML allows),
// runs yaml-cpp's parser, and builds the value tree from its events: YAML 1.1 resolution of plain
// scalars (yaml11_scalar.h), explicit standard tags, anchors shared rather than copied, merge keys,
// and the last of duplicate keys winning. yaml-cpp stays behind the .cpp file.

#include "config_value.h"

#include <cstddef>
#include <stdexcept>
#include <string_view>

/// The configuration text is no valid YAML 1.1 document of the standard types. The message names
/// line and column (counted from 1) where they are known.
class ConfigParseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// Entries that merge keys may copy into mappings, over the whole document; merging the same
/// anchors again and again can otherwise grow the tree far beyond the file's size.
inline constexpr std::size_t MERGED_ENTRY_BUDGET = 1'000'000;

/// Parses one YAML 1.1 document of the standard types. A file without document, or a document
/// that is null, false, zero, an empty text or an empty collection, gives an empty mapping.
/// Throws ConfigParseError; never ends the process, whatever the input.
[[nodiscard]] ConfigValue parse_config_text(std::string_view utf8_text);
