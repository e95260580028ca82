#pragma once
// Typed settings from the parsed configuration document.

#include "config_value.h"
#include "settings.h"
#include "settings_error.h"

/// Derives every setting, in the order COM_PORT, SAMPLE_FREQUENCY, DLL_NAME, SECTION_MAP, CHANNELS,
/// AUTO_SCALE, R_FIXED, REFRESH_MS, MULT_FRAMES, the small-strain classes, the large-strain classes
/// and the out-of-class entry. Throws SettingsError at the first key that is missing, has the wrong
/// shape or can't be converted. Values are not bounded here; section "A"/"B" and gauge keys are not
/// checked (the view reports them when it first needs them).
[[nodiscard]] Settings settings_from_config(const ConfigValue& document);
