/*
 * Turns averaged frames into a zero and takes that zero off later values. A caller first asks
 * zero_refusal whether the averages will do, builds the zero with make_zero if it returns nothing,
 * and passes the offsets to minus_zero with each new set of values. The functions keep no state
 * between calls.
 */
#include "zero.h"

#include "number_format.h"

#include <cmath>

std::string zero_mode_text(ZeroMode mode) {
    return mode == ZeroMode::clamped ? "zeroed clamped" : "zeroed hanging free";
}

ChannelMap minus_zero(const ChannelMap& raw, const ChannelMap& offsets) {
    if (offsets.empty())
        return raw;
    ChannelMap zeroed = raw;
    for (auto& [channel, value] : zeroed) {
        // Offsets of 5 for channel 1 alone turn the values 12 and 7 of channels 1 and 2 into 7 and
        // 7.
        const auto offset = offsets.find(channel);
        if (offset != offsets.end())
            value -= offset->second;
    }
    return zeroed;
}

std::optional<std::string> zero_refusal(const FrameAverager& averaged) {
    if (averaged.frames == 0)
        return std::string("No complete frame arrived during the averaging time.");
    return non_finite_mean(averaged);
}

std::optional<std::string> non_finite_mean(const FrameAverager& averaged) {
    for (const auto& [channel, stats] : averaged.channels) {
        if (!std::isfinite(stats.mean))
            return "The mean of channel " + std::to_string(channel) + " is " + format_shortest(stats.mean) +
                   ", not a finite value.";
    }
    return std::nullopt;
}

Zero make_zero(const FrameAverager& averaged, std::string taken_at) {
    Zero zero;
    for (const auto& [channel, stats] : averaged.channels)
        zero.offsets[channel] = stats.mean;
    zero.frames = averaged.frames;
    zero.taken_at = std::move(taken_at);
    return zero;
}
