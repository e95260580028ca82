#pragma once
// Averaging frames over a zero's or a capture's time: each channel's mean and standard deviation.

#include <map>

/// Strain per amplifier channel number, in the amplifier's unit; the same map as the live values.
using ChannelMap = std::map<int, double>;

/// Running mean and spread of one channel (Welford's method, so long captures at high rates stay
/// exact without keeping the samples). A NaN or infinite sample makes the mean non-finite for good.
struct RunningStats {
    long long count = 0;
    double mean = 0.0;
    double m2 = 0.0; ///< sum of squared deviations from the mean
};

void add_sample(RunningStats& stats, double value);

/// Sample standard deviation (n - 1 in the divisor); NaN below two samples, where it says nothing.
[[nodiscard]] double standard_deviation(const RunningStats& stats);

/// The mean of one channel over the frames averaged, with its standard deviation as the steadiness
/// of the reading.
struct ChannelAverage {
    double mean = 0.0;
    double std_dev = 0.0;
    friend bool operator==(const ChannelAverage&, const ChannelAverage&) = default;
};

/// Every channel of the frames seen so far.
struct FrameAverager {
    std::map<int, RunningStats> channels;
    long long frames = 0; ///< complete frames added
};

/// Adds one complete frame. A channel missing from some frames is averaged over the frames that had it.
void add_frame(FrameAverager& averager, const ChannelMap& frame);

/// Mean and standard deviation of every channel seen.
[[nodiscard]] std::map<int, ChannelAverage> channel_averages(const FrameAverager& averager);

/// The means alone, channel by channel.
[[nodiscard]] ChannelMap means_of(const std::map<int, ChannelAverage>& averages);
