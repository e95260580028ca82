#include "channel_stats.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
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
} // namespace
