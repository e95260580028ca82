#pragma once
// The settings of the shipped configuration, for windows built directly by a benchmark.

#include "settings.h"

/// Two planes on channels 1-8, the default class tables, mult_frames 20; `auto_scale` as given,
/// fixed radius 200.
[[nodiscard]] Settings bench_settings(bool auto_scale);
