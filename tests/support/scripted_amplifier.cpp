#include "scripted_amplifier.h"

#include <algorithm>
#include <cstring>

namespace {
AmplifierScript current;

int clear_device(int) {
    current.calls.emplace_back("GSV86clearDeviceBuf");
    return 0;
}
int clear_dll(int) {
    current.calls.emplace_back("GSV86clearDLLbuffer");
    return 0;
}
int read_multiple(int, int, double* values, int count, int* valsread, int* errflags) {
    current.calls.emplace_back("GSV86readMultiple");
    current.requested_counts.push_back(count);
    *errflags = 0;
    if (current.reads.empty()) {
        *valsread = 0;
        return 0;
    }
    const ScriptedRead read = current.reads.front();
    current.reads.pop_front();
    const auto n = std::min<std::size_t>(read.values.size(), static_cast<std::size_t>(std::max(count, 0)));
    std::copy_n(read.values.begin(), n, values);
    *valsread = read.valsread;
    return read.result;
}
int release(int) {
    current.calls.emplace_back("GSV86release");
    ++current.release_calls;
    return current.release_result;
}
int last_error_text(int, char* text) {
    current.calls.emplace_back("GSV86getLastErrorText");
    std::strncpy(text, current.error_text.c_str(), GSV86_ERROR_TEXT_SIZE - 1);
    return 0;
}
int ok(int) {
    return 0;
}
} // namespace

AmplifierScript& script() {
    return current;
}

void reset_script() {
    current = AmplifierScript{};
}

Gsv86Api scripted_api() {
    Gsv86Api api;
    api.GSV86actExt = ok;
    api.GSV86startTX = ok;
    api.GSV86stopTX = ok;
    api.GSV86setFrequency = [](int, double) { return 0; };
    api.GSV86getDataRateRange = [](int, double*, double*) { return 0; };
    api.GSV86getFrequency = [](int) { return 50.0; };
    api.GSV86setModeAfilterAuto = [](int, int) { return 0; };
    api.GSV86clearDeviceBuf = clear_device;
    api.GSV86clearDLLbuffer = clear_dll;
    api.GSV86read = [](int, int, double*) { return 0; };
    api.GSV86readMultiple = read_multiple;
    api.GSV86release = release;
    api.GSV86getLastErrorText = last_error_text;
    return api;
}

ScriptedRead counting_read(int channels, int frames, int valsread) {
    ScriptedRead read{1, valsread, {}};
    for (int i = 0; i < channels * frames; ++i)
        read.values.push_back(i);
    return read;
}

ScriptedRead frame_read(const std::vector<double>& frame) {
    return {1, static_cast<int>(frame.size()), frame};
}
