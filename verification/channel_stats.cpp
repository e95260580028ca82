#include "channel_stats.h"

#include <cmath>
#include <limits>

void add_sample(RunningStats& stats, double value) {
    ++stats.count;
    const double delta = value - stats.mean;
    stats.mean += delta / static_cast<double>(stats.count);
    stats.m2 += delta * (value - stats.mean);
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
        averages[channel] = {stats.mean, standard_deviation(stats)};
    return averages;
}

ChannelMap means_of(const std::map<int, ChannelAverage>& averages) {
    ChannelMap means;
    for (const auto& [channel, average] : averages)
        means[channel] = average.mean;
    return means;
}
