#pragma once
// Conversions of single configuration values into typed settings. Each takes the key path of the
// value ("view.refresh_ms") for its SettingsError message.

#include "alignment_class.h"
#include "config_value.h"
#include "settings_error.h"

#include <string>

/// An integer, a boolean (1 or 0), a finite real truncated toward zero, or text holding a decimal
/// integer; the result must fit an int.
[[nodiscard]] int to_int_setting(const ConfigValue& value, const std::string& path);

/// An integer, a boolean, a real, or text holding a decimal number, inf, infinity or nan.
[[nodiscard]] double to_double_setting(const ConfigValue& value, const std::string& path);

/// Text only.
[[nodiscard]] std::string to_text_setting(const ConfigValue& value, const std::string& path);

/// Off for false, zero, an empty text, an empty sequence or mapping and null; on for anything else.
[[nodiscard]] bool to_flag_setting(const ConfigValue& value);

/// A channel number: an integer (not a boolean, real or text) that fits an int.
[[nodiscard]] int to_channel_number(const ConfigValue& value, const std::string& path);

/// A sequence of exactly three integers 0-255: red, green, blue.
[[nodiscard]] RgbColor to_color(const ConfigValue& value, const std::string& path);

/// A class name: text, or another scalar shown as text (integers in decimal).
[[nodiscard]] std::string to_class_name(const ConfigValue& value, const std::string& path);
