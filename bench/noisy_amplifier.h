#pragma once
// A stand-in amplifier library for the benchmarks: every read delivers one fresh frame of the eight
// gauges (plane A 0°, 90°, 180°, 270° on channels 1-4, plane B on 5-8), nominal strains plus
// deterministic noise, so the points move and an auto-scaled radius changes on every tick, as with a
// live probe. Plain function pointers can't capture, so there is one generator per process.

#include "gsv86_api.h"

#include <cstdint>

/// Every entry point bound; reads never fail.
[[nodiscard]] Gsv86Api noisy_api();

/// Restarts the noise sequence, so runs see the same readings.
void reset_noise(std::uint64_t seed = 1);
