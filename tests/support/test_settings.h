#pragma once
// Settings of the window tests: planes A and B on channels 1-8 in the amplifier's order, COM3,
// auto scale on, and small class tables.

#include "settings.h"

[[nodiscard]] Settings test_settings();
