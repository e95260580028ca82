/*
 * Asks the library for several frames in one call and cuts the flat array it fills into maps keyed
 * by channel number. The request's size is checked before the call and the reported count after
 * it, so that frame_at, which checks no bounds, stays inside the array. The listener gets the
 * frames in order, the newest last, and that one is returned.
 */
#include "frame_reading.h"

#include "amplifier_control.h"

#include <fmt/format.h>

namespace {
ChannelValues frame_at(const std::vector<double>& values, const std::vector<int>& channels, long long start) {
    ChannelValues frame;
    for (std::size_t i = 0; i < channels.size(); ++i)
        frame[channels[i]] = values[static_cast<std::size_t>(start) + i];
    return frame;
}
} // namespace

std::optional<ChannelValues> read_newest_frame(const Gsv86Api& api, int com, const std::vector<int>& channels,
                                               int mult_frames, const FrameListener& on_frame) {
    const auto num_objs = static_cast<long long>(channels.size());
    if (mult_frames < 0)
        throw AmplifierError(
            fmt::format("Cannot read a negative number of frames (mult_frames = {})", mult_frames));
    // Dividing the limit avoids an overflowing product: with 300000 frames it leaves 3 channels,
    // so 8 are refused.
    if (mult_frames > 0 && num_objs > MAX_VALUES_PER_READ / mult_frames)
        throw AmplifierError(fmt::format("Too many values requested per read: {} channels x {} frames "
                                         "(at most {} values)",
                                         num_objs, mult_frames, MAX_VALUES_PER_READ));
    const long long count = num_objs * mult_frames;

    std::vector<double> out_arr(static_cast<std::size_t>(count), 0.0);
    int valsread = 0;
    int errflags = 0; // reported by the library, not evaluated
    const int result =
        api.GSV86readMultiple(com, 0, out_arr.data(), static_cast<int>(count), &valsread, &errflags);
    if (result < 0) {
        (void)api.GSV86clearDeviceBuf(com);
        (void)api.GSV86clearDLLbuffer(com);
        throw AmplifierError("GSV86readMultiple error: " + dll_error_text(api, com));
    }
    if (result == 0)
        return std::nullopt;
    // Also keeps the division below from dividing by zero.
    if (num_objs == 0)
        throw AmplifierError(
            fmt::format("GSV86readMultiple delivered {} values, but no channels are configured", valsread));
    if (valsread < num_objs)
        return std::nullopt;

    // With 8 channels and 20 values this gives 2 frames; the newest starts at index 8, and the
    // last 4 values, an incomplete frame, are ignored.
    const long long frames = valsread / num_objs;
    if (frames > mult_frames)
        throw AmplifierError(fmt::format("GSV86readMultiple reported {} values for an array of {}; "
                                         "the newest frame would lie beyond it",
                                         valsread, count));
    if (on_frame) {
        for (long long f = 0; f + 1 < frames; ++f)
            on_frame(frame_at(out_arr, channels, f * num_objs));
    }
    ChannelValues newest = frame_at(out_arr, channels, (frames - 1) * num_objs);
    if (on_frame)
        on_frame(newest);
    return newest;
}
