#pragma once

#include <stdexcept>

/// The configuration text is no valid YAML 1.1 document of the standard types. The message names
/// line and column (counted from 1) where they are known.
class ConfigParseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
