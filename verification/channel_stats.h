#pragma once
// Averaging frames over a zero's or a capture's time: each channel's mean and standard deviation.

#include <map>

/// Strain per amplifier channel number, in the amplifier's unit; the same map as the live values.
using ChannelMap = std::map<int, double>;

/// Running mean and spread of one channel (Welford's method, so long captures at high rates stay
/// exact without keeping the samples). A NaN or infinite sample makes the mean non-finite for good.
///
/// Successive frames at a high data rate are not independent (the amplifier's filter and the machine's
/// own slow wander tie each to the last), so the stats also keep the co-moment of each sample with the
/// one before it, the same way, for the lag-1 autocorrelation that says what the mean is worth.
struct RunningStats {
    long long count = 0;
    double mean = 0.0;
    double m2 = 0.0; ///< sum of squared deviations from the mean
    // Lag-1 pairs (earlier, later) of successive samples, from the second sample on.
    double previous = 0.0;         ///< the latest sample
    double lag_mean_earlier = 0.0; ///< mean of the pairs' earlier samples
    double lag_mean_later = 0.0;   ///< mean of the pairs' later samples
    double lag_comoment = 0.0;     ///< sum of (earlier - its mean) * (later - its mean)
};

void add_sample(RunningStats& stats, double value);

/// Sample standard deviation (n - 1 in the divisor); NaN below two samples, where it says nothing.
[[nodiscard]] double standard_deviation(const RunningStats& stats);

/// Lag-1 autocorrelation of the samples: the pairs' co-moment over the sum of squared deviations,
/// within -1..1. 0 below three samples or without scatter (nothing to correlate); NaN when a sample
/// was not finite.
[[nodiscard]] double lag1_autocorrelation(const RunningStats& stats);

/// How many independent samples the mean is worth: n (1 - r) / (1 + r) for a lag-1 autocorrelation r
/// above 0 (the variance of the mean of a first-order autoregressive series of n samples, for large n),
/// r being the measured one corrected for its shortfall over a finite series, (n r + 1) / (n - 3);
/// n itself for r of 0 or below (anticorrelated samples are not counted up, so white noise, whose
/// measured r scatters about 0, is counted a few percent short on average), and n without scatter;
/// never below 1 (0 without samples; NaN after a sample that was not finite). A filter that smooths
/// over m frames brings it near n / m.
[[nodiscard]] double effective_count(const RunningStats& stats);

/// The mean of one channel over the frames averaged, with its standard deviation as the steadiness
/// of the reading.
struct ChannelAverage {
    double mean = 0.0;
    double std_dev = 0.0;
    /// Independent frames the mean is worth (effective_count); 0 when not known. The mean's standard
    /// uncertainty is std_dev / sqrt(effective_frames).
    double effective_frames = 0.0;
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
