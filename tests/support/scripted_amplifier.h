#pragma once
// A stand-in for the amplifier library whose reads, results and failures a test scripts in advance.
// Plain function pointers can't capture, so the script is one object per test process, reset by
// each fixture.

#include "channel_values.h"
#include "gsv86_api.h"

#include <deque>
#include <map>
#include <string>
#include <vector>

struct ScriptedRead {
    int result = 0;             ///< return value of GSV86readMultiple
    int valsread = 0;           ///< reported number of values
    std::vector<double> values; ///< written into the array, as far as it reaches
};

struct AmplifierScript {
    std::deque<ScriptedRead> reads;   ///< consumed one per read; when empty a read returns 0
    std::map<std::string, int> codes; ///< result per entry point but GSV86readMultiple; 0 when not given
    double highest_hz = 100.0;        ///< the data rate range GSV86getDataRateRange reports
    double lowest_hz = 1.0;
    double rate_in_effect_hz = 50.0;   ///< what GSV86getFrequency gives: the rate last set
    std::string error_text;            ///< what GSV86getLastErrorText writes, at most 256 bytes
    bool error_text_terminated = true; ///< false: the text is written without a NUL after it

    std::vector<std::string> calls; ///< entry points called, in order
    std::vector<int> requested_counts;
    std::vector<double> rates_set;
    std::vector<int> filter_modes;
    int release_calls = 0;
};

/// The script of this test process; `reset_script()` starts a fresh one.
AmplifierScript& script();
void reset_script();

/// Every entry point bound to the scripted functions.
[[nodiscard]] Gsv86Api scripted_api();

/// A read that delivers `frames` frames of `channels` values each, valued 0, 1, 2, ... in order.
[[nodiscard]] ScriptedRead counting_read(int channels, int frames, int valsread);

/// Channels 1-8 holding first, first + 1, ... first + 7: a frame of a `counting_read` of eight channels.
[[nodiscard]] ChannelValues channels_1_to_8(double first);

/// A read whose newest frame carries these eight gauge values (A: e0 e90 e180 e270, B: the same).
[[nodiscard]] ScriptedRead frame_read(const std::vector<double>& frame);
