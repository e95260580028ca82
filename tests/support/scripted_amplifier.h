#pragma once
// A stand-in for the amplifier library whose reads and failures a test scripts in advance.
// Plain function pointers can't capture, so the script is one object per test process, reset by
// each fixture.

#include "gsv86_api.h"

#include <deque>
#include <string>
#include <vector>

struct ScriptedRead {
    int result = 0;             ///< return value of GSV86readMultiple
    int valsread = 0;           ///< reported number of values
    std::vector<double> values; ///< written into the array, as far as it reaches
};

struct AmplifierScript {
    std::deque<ScriptedRead> reads; ///< consumed one per read; when empty a read returns 0
    std::string error_text;         ///< what GSV86getLastErrorText writes
    int release_result = 0;

    std::vector<std::string> calls; ///< entry points called, in order
    std::vector<int> requested_counts;
    int release_calls = 0;
};

/// The script of this test process; `reset_script()` starts a fresh one.
AmplifierScript& script();
void reset_script();

/// Every entry point bound to the scripted functions.
[[nodiscard]] Gsv86Api scripted_api();

/// A read that delivers `frames` frames of `channels` values each, valued 0, 1, 2, ... in order.
[[nodiscard]] ScriptedRead counting_read(int channels, int frames, int valsread);

/// A read whose newest frame carries these eight gauge values (A: e0 e90 e180 e270, B: the same).
[[nodiscard]] ScriptedRead frame_read(const std::vector<double>& frame);
