#pragma once
// Configuration, last stage: typed settings from the value tree, each setting converted and checked
// where it is read, with its message beside the conversion.

#include "config_value.h"
#include "settings.h"

#include <stdexcept>

/// A required key is missing, or a value has the wrong shape or can't be converted. The message
/// names the key path ("view.refresh_ms") and the offending value; it is meant for the operator.
class SettingsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// Derives every setting, in the order COM_PORT, SAMPLE_FREQUENCY, DLL_NAME, SECTION_MAP, CHANNELS,
/// AUTO_SCALE, R_FIXED, REFRESH_MS, MULT_FRAMES, the small-strain classes, the large-strain classes
/// and the out-of-class entry; then, when the group `adjustment` is there, the fixture (every key of the
/// group required, its dimensions checked: lengths above zero, both planes between the grip faces at
/// different heights, a unit of mm/degrees or turns, and for turns a pitch, a lever radius for the
/// angularity, and screws that leave no gap of 180°); then the optional acceptance group (absent, the
/// shipped criteria and simple acceptance; present, its criteria list, non-empty with distinct names, and
/// its decision rule each replace the defaults). Throws SettingsError at the first key that is missing,
/// has the wrong shape or can't be converted. Values are not bounded here, except an acceptance
/// criterion's limit (a finite percent above 0) and axial strain (finite, 0 or more); section "A"/"B"
/// and gauge keys are not checked (the view reports them when it first needs them), and further keys of
/// any scalar form are kept.
[[nodiscard]] Settings settings_from_config(const ConfigValue& document);
