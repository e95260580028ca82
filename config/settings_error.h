#pragma once

#include <stdexcept>

/// A required key is missing, or a value has the wrong shape or can't be converted. The message
/// names the key path ("view.refresh_ms") and the offending value; it is meant for the operator.
class SettingsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
