/*
 * Keeps running statistics per channel while frames arrive, without storing samples, and turns
 * them into averages at the end. add_frame passes each value to add_sample, which updates the
 * mean, the squared deviations and the lag-1 sums together. channel_averages then reads the mean,
 * the scatter and the effective count from these sums.
 */
#include "channel_stats.h"

#include <algorithm>
#include <cmath>
#include <limits>

void add_sample(RunningStats& stats, double value) {
    if (stats.count > 0) {
        // Welford's co-moment over the pairs (previous, value).
        const double pairs = static_cast<double>(stats.count);
        // Taken before the earlier mean moves, while the co-moment below uses the later mean after
        // it has moved; this pairing makes the running sum exact. Samples 1, 2, 3 give a co-moment
        // of 0.5 and an m2 of 2, so an autocorrelation of 0.25.
        const double delta_earlier = stats.previous - stats.lag_mean_earlier;
        stats.lag_mean_earlier += delta_earlier / pairs;
        stats.lag_mean_later += (value - stats.lag_mean_later) / pairs;
        stats.lag_comoment += delta_earlier * (value - stats.lag_mean_later);
    }
    // Overwritten only after the pair above has used the old value.
    stats.previous = value;
    ++stats.count;
    const double delta = value - stats.mean;
    stats.mean += delta / static_cast<double>(stats.count);
    stats.m2 += delta * (value - stats.mean);
}

double lag1_autocorrelation(const RunningStats& stats) {
    if (stats.count < 3)
        return 0.0;
    if (!std::isfinite(stats.m2) || !std::isfinite(stats.lag_comoment))
        return std::numeric_limits<double>::quiet_NaN();
    if (stats.m2 <= 0.0)
        return 0.0;
    return std::clamp(stats.lag_comoment / stats.m2, -1.0, 1.0);
}

double effective_count(const RunningStats& stats) {
    const double n = static_cast<double>(stats.count);
    const double measured = lag1_autocorrelation(stats);
    if (std::isnan(measured))
        return std::numeric_limits<double>::quiet_NaN();
    // At three samples the divisor n - 3 below would be zero.
    if (stats.count <= 3 || stats.m2 <= 0.0)
        return n;
    // The measured autocorrelation of n samples falls short of the series' own by about (1 + 3 r) / n
    // (Marriott and Pope); a short capture would otherwise count itself too many frames.
    const double r = std::min(1.0, (n * measured + 1.0) / (n - 3.0));
    if (r <= 0.0)
        return n;
    return std::max(1.0, n * (1.0 - r) / (1.0 + r));
}

double standard_deviation(const RunningStats& stats) {
    if (stats.count < 2)
        return std::numeric_limits<double>::quiet_NaN();
    return std::sqrt(stats.m2 / static_cast<double>(stats.count - 1));
}

void add_frame(FrameAverager& averager, const ChannelMap& frame) {
    for (const auto& [channel, value] : frame)
        add_sample(averager.channels[channel], value);
    ++averager.frames;
}

std::map<int, ChannelAverage> channel_averages(const FrameAverager& averager) {
    std::map<int, ChannelAverage> averages;
    for (const auto& [channel, stats] : averager.channels)
        averages[channel] = {stats.mean, standard_deviation(stats), effective_count(stats)};
    return averages;
}

ChannelMap means_of(const std::map<int, ChannelAverage>& averages) {
    ChannelMap means;
    for (const auto& [channel, average] : averages)
        means[channel] = average.mean;
    return means;
}
