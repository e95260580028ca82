/*
 * Plays the amplifier library from a script. Each entry point logs its name, some also log their
 * arguments, and the answer comes from the single `current` object. A test fills that object
 * through script(), hands the table from scripted_api() to the code it exercises, and reads the
 * log afterwards. The functions hold no state of their own, so a table made before reset_script()
 * follows the fresh script too.
 */
#include "scripted_amplifier.h"

#include <algorithm>
#include <cstring>

namespace {
AmplifierScript current;

// Notes the call and gives the result scripted for it.
int called(const char* name) {
    current.calls.emplace_back(name);
    const auto it = current.codes.find(name);
    return it == current.codes.end() ? 0 : it->second;
}

int set_frequency(int, double hz) {
    current.rates_set.push_back(hz);
    // Stored before the result is looked up, so a scripted failure still changes the rate that
    // GSV86getFrequency gives.
    current.rate_in_effect_hz = hz;
    return called("GSV86setFrequency");
}
int data_rate_range(int, double* highest, double* lowest) {
    *highest = current.highest_hz;
    *lowest = current.lowest_hz;
    return called("GSV86getDataRateRange");
}
double frequency(int) {
    (void)called("GSV86getFrequency");
    return current.rate_in_effect_hz;
}
int set_filter_mode(int, int on) {
    current.filter_modes.push_back(on);
    return called("GSV86setModeAfilterAuto");
}
int read_multiple(int, int, double* values, int count, int* valsread, int* errflags) {
    current.calls.emplace_back("GSV86readMultiple");
    current.requested_counts.push_back(count);
    *errflags = 0;
    // The scripted reads have run out: no values and result 0, without a look at `codes`.
    if (current.reads.empty()) {
        *valsread = 0;
        return 0;
    }
    // Copied, not referenced, because pop_front() destroys the element.
    const ScriptedRead read = current.reads.front();
    current.reads.pop_front();
    // A negative count becomes 0 before the cast, which would otherwise make it huge. With 16
    // scripted values and a count of 8, 8 are copied, while `valsread` is still reported as
    // scripted.
    const auto n = std::min<std::size_t>(read.values.size(), static_cast<std::size_t>(std::max(count, 0)));
    std::copy_n(read.values.begin(), n, values);
    *valsread = read.valsread;
    return read.result;
}
int release(int) {
    ++current.release_calls;
    return called("GSV86release");
}
int last_error_text(int, char* text) {
    const std::size_t n = std::min<std::size_t>(current.error_text.size(), GSV86_ERROR_TEXT_SIZE);
    std::memcpy(text, current.error_text.data(), n);
    if (current.error_text_terminated)
        text[n] = '\0';
    return called("GSV86getLastErrorText");
}
} // namespace

AmplifierScript& script() {
    return current;
}

void reset_script() {
    // Assigns into the same object, so references obtained from script() stay valid.
    current = AmplifierScript{};
}

Gsv86Api scripted_api() {
    Gsv86Api api;
    api.GSV86actExt = [](int) { return called("GSV86actExt"); };
    api.GSV86startTX = [](int) { return called("GSV86startTX"); };
    api.GSV86stopTX = [](int) { return called("GSV86stopTX"); };
    api.GSV86setFrequency = set_frequency;
    api.GSV86getDataRateRange = data_rate_range;
    api.GSV86getFrequency = frequency;
    api.GSV86setModeAfilterAuto = set_filter_mode;
    api.GSV86clearDeviceBuf = [](int) { return called("GSV86clearDeviceBuf"); };
    api.GSV86clearDLLbuffer = [](int) { return called("GSV86clearDLLbuffer"); };
    api.GSV86read = [](int, int, double*) { return called("GSV86read"); };
    api.GSV86readMultiple = read_multiple;
    api.GSV86release = release;
    api.GSV86getLastErrorText = last_error_text;
    return api;
}

ScriptedRead counting_read(int channels, int frames, int valsread) {
    // `valsread` is independent of the values: counting_read(8, 2, 16) holds 0 to 15, and its
    // second frame equals channels_1_to_8(8).
    ScriptedRead read{1, valsread, {}};
    for (int i = 0; i < channels * frames; ++i)
        read.values.push_back(i);
    return read;
}

ChannelValues channels_1_to_8(double first) {
    ChannelValues values;
    for (int c = 1; c <= 8; ++c)
        values[c] = first + c - 1;
    return values;
}

ScriptedRead frame_read(const std::vector<double>& frame) {
    return {1, static_cast<int>(frame.size()), frame};
}
