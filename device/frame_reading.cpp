#include "frame_reading.h"

#include "amplifier_control.h"

#include <fmt/format.h>

std::optional<ChannelValues> read_newest_frame(const Gsv86Api& api, int com, const std::vector<int>& channels,
                                               int mult_frames) {
    const auto num_objs = static_cast<long long>(channels.size());
    if (mult_frames < 0)
        throw AmplifierError(
            fmt::format("Cannot read a negative number of frames (mult_frames = {})", mult_frames));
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
    if (num_objs == 0)
        throw AmplifierError(
            fmt::format("GSV86readMultiple delivered {} values, but no channels are configured", valsread));
    if (valsread < num_objs)
        return std::nullopt;

    const long long frames = valsread / num_objs;
    if (frames > mult_frames)
        throw AmplifierError(fmt::format("GSV86readMultiple reported {} values for an array of {}; "
                                         "the newest frame would lie beyond it",
                                         valsread, count));
    const long long start = (frames - 1) * num_objs;
    ChannelValues values;
    for (long long i = 0; i < num_objs; ++i)
        values[channels[static_cast<std::size_t>(i)]] = out_arr[static_cast<std::size_t>(start + i)];
    return values;
}
