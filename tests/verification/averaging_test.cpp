#include "channel_stats.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {
constexpr double NAN_VALUE = std::numeric_limits<double>::quiet_NaN();
constexpr double INF = std::numeric_limits<double>::infinity();

struct AveragingCase {
    const char* name;
    std::vector<double> samples;
    double mean;
    double std_dev; // sample standard deviation (n - 1), worked by hand
};

void PrintTo(const AveragingCase& c, std::ostream* os) {
    *os << c.name;
}

void expect_same(double actual, double expected, const char* what) {
    if (std::isnan(expected))
        EXPECT_TRUE(std::isnan(actual)) << what << " = " << actual;
    else
        EXPECT_NEAR(actual, expected, 1e-9 * std::max(1.0, std::abs(expected))) << what;
}

class Averaging : public testing::TestWithParam<AveragingCase> {};

TEST_P(Averaging, MeanAndStandardDeviationOfOneChannel) {
    const AveragingCase& c = GetParam();
    FrameAverager averager;
    for (const double sample : c.samples)
        add_frame(averager, {{7, sample}});
    EXPECT_EQ(averager.frames, static_cast<long long>(c.samples.size()));
    const auto averages = channel_averages(averager);
    if (c.samples.empty()) {
        EXPECT_TRUE(averages.empty());
        return;
    }
    expect_same(averages.at(7).mean, c.mean, "mean");
    expect_same(averages.at(7).std_dev, c.std_dev, "std_dev");
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Table, Averaging,
    testing::Values(
        // 1, 2, 3, 4: mean 2.5, squared deviations 2.25 + 0.25 + 0.25 + 2.25 = 5, 5 / 3 -> 1.29099...
        AveragingCase{"fourSteps", {1, 2, 3, 4}, 2.5, std::sqrt(5.0 / 3.0)},
        AveragingCase{"steadyReadingHasNoSpread", {-120.5, -120.5, -120.5}, -120.5, 0.0},
        // One frame says nothing about steadiness.
        AveragingCase{"oneFrameHasNoSpread", {42.0}, 42.0, NAN_VALUE},
        AveragingCase{"noFrame", {}, 0.0, 0.0},
        // A large offset with small noise: the naive sum of squares would lose the spread.
        AveragingCase{"smallSpreadOnALargeOffset", {1e9 + 1, 1e9 - 1, 1e9 + 1, 1e9 - 1}, 1e9, std::sqrt(4.0 / 3.0)},
        AveragingCase{"aNanSampleSpoilsTheMean", {1, NAN_VALUE, 3}, NAN_VALUE, NAN_VALUE},
        AveragingCase{"anInfiniteSampleSpoilsTheSpread", {1, INF, 3}, NAN_VALUE, NAN_VALUE}),
    [](const testing::TestParamInfo<AveragingCase>& info) { return std::string(info.param.name); });
// clang-format on

TEST(AveragingFrames, EachChannelOnItsOwn) {
    FrameAverager averager;
    add_frame(averager, {{1, 10.0}, {2, -4.0}, {9, 100.0}});
    add_frame(averager, {{1, 20.0}, {2, -6.0}, {9, 100.0}});
    const auto averages = channel_averages(averager);
    ASSERT_EQ(averages.size(), 3U);
    EXPECT_DOUBLE_EQ(averages.at(1).mean, 15.0);
    EXPECT_DOUBLE_EQ(averages.at(2).mean, -5.0);
    EXPECT_DOUBLE_EQ(averages.at(9).mean, 100.0);
    EXPECT_DOUBLE_EQ(averages.at(1).std_dev, std::sqrt(50.0));
    EXPECT_DOUBLE_EQ(averages.at(9).std_dev, 0.0);
}

// ---------------------------------------------------------------------------------------------------
// What the frames are worth: the lag-1 autocorrelation and the effective count

RunningStats stats_of(const std::vector<double>& samples) {
    RunningStats stats;
    for (const double v : samples)
        add_sample(stats, v);
    return stats;
}

struct WorthCase {
    const char* name;
    std::vector<double> samples;
    double autocorrelation; // worked by hand
    double effective;
};

TEST(EffectiveCount, KnownSeries) {
    const std::vector<WorthCase> cases{
        // Pairs (1,2), (2,3), (3,4): earlier mean 2, later mean 3, co-moment 1 + 0 + 1 = 2; m2 = 5 -> 0.4.
        // Corrected for four samples: (4 * 0.4 + 1) / (4 - 3) = 2.6 -> capped at 1 -> worth one frame.
        {"a ramp is worth one frame", {1, 2, 3, 4}, 0.4, 1.0},
        // Alternating: pairs (1,-1), (-1,1), (1,-1), (-1,1): co-moment -4, m2 = 5 - 0.2 = 4.8 -> -0.8333.
        {"anticorrelated frames count as they are", {1, -1, 1, -1, 1}, -4.0 / 4.8, 5.0},
        {"no scatter", {3, 3, 3, 3, 3}, 0.0, 5.0},
        {"two samples say nothing of correlation", {1, 2}, 0.0, 2.0},
        {"one sample", {1}, 0.0, 1.0},
        {"none", {}, 0.0, 0.0},
        {"a NaN sample", {1, NAN_VALUE, 3, 4}, NAN_VALUE, NAN_VALUE},
        {"an infinite sample", {1, INF, 3, 4}, NAN_VALUE, NAN_VALUE},
    };
    for (const WorthCase& c : cases) {
        SCOPED_TRACE(c.name);
        const RunningStats stats = stats_of(c.samples);
        expect_same(lag1_autocorrelation(stats), c.autocorrelation, "autocorrelation");
        expect_same(effective_count(stats), c.effective, "effective count");
    }
}

TEST(EffectiveCount, OfCorrelatedNoiseAsItsVarianceOfTheMeanSays) {
    // First-order autoregressive noise: a mean of n frames varies as n (1 - r) / (1 + r) independent
    // ones would. Over many series the effective count averages to that, for white noise to n.
    struct Series {
        double r;
        int n;
    };
    std::mt19937_64 random(7);
    for (const Series s : {Series{0.0, 200}, Series{0.6, 200}, Series{0.9, 2000}}) {
        std::normal_distribution<double> normal(0.0, 1.0);
        double sum = 0.0;
        const int series = 400;
        for (int k = 0; k < series; ++k) {
            RunningStats stats;
            double x = normal(random);
            for (int i = 0; i < s.n; ++i) {
                if (i > 0)
                    x = s.r * x + std::sqrt(1 - s.r * s.r) * normal(random);
                add_sample(stats, x);
            }
            sum += effective_count(stats);
        }
        const double expected = s.n * (1 - s.r) / (1 + s.r);
        // White noise's measured correlation scatters about 0, and only its positive half counts: a few
        // percent short, never more than n.
        const double low = s.r == 0.0 ? 0.9 : 0.96;
        const double high = s.r == 0.0 ? 1.0 : 1.04;
        EXPECT_GE(sum / series / expected, low) << "r " << s.r << ", n " << s.n;
        EXPECT_LE(sum / series / expected, high) << "r " << s.r << ", n " << s.n;
    }
}

TEST(ChannelAverages, CarryTheEffectiveCount) {
    FrameAverager averager;
    for (const double v : {1.0, -1.0, 1.0, -1.0})
        add_frame(averager, {{1, v}, {2, 5.0}});
    const auto averages = channel_averages(averager);
    EXPECT_EQ(averages.at(1).effective_frames, 4.0);
    EXPECT_EQ(averages.at(2).effective_frames, 4.0);
}
} // namespace
