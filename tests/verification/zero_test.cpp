/*
 * Checks how a zero is made and applied: frames are averaged, a mean that is missing or not finite
 * is refused, and offsets are subtracted from a frame. averaged() feeds frames one by one into an
 * averager, which then goes either to zero_refusal or to make_zero. minus_zero is tested apart
 * from them, on plain maps.
 */
#include "zero.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace {
constexpr double NAN_VALUE = std::numeric_limits<double>::quiet_NaN();
constexpr double INF = std::numeric_limits<double>::infinity();

FrameAverager averaged(const std::vector<ChannelMap>& frames) {
    FrameAverager averager;
    for (const ChannelMap& frame : frames)
        add_frame(averager, frame);
    return averager;
}

TEST(MinusZero, SubtractsEachChannelsOwnOffset) {
    const ChannelMap raw{{1, 2120.0}, {2, 1915.0}, {3, -7.5}};
    EXPECT_EQ(minus_zero(raw, {}), raw);
    EXPECT_EQ(minus_zero(raw, {{1, 120.0}, {2, -85.0}, {3, -7.5}}),
              (ChannelMap{{1, 2000.0}, {2, 2000.0}, {3, 0.0}}));
    // A channel without an offset passes unchanged; an offset without a channel adds nothing.
    EXPECT_EQ(minus_zero(raw, {{2, 15.0}, {8, 1.0}}), (ChannelMap{{1, 2120.0}, {2, 1900.0}, {3, -7.5}}));
}

// The unnamed namespace keeps this apart from the type of the same name in the run's tests, which
// has other fields.
struct RefusalCase {
    const char* name;
    std::vector<ChannelMap> frames;
    std::string refusal; // empty: accepted
};

void PrintTo(const RefusalCase& c, std::ostream* os) {
    *os << c.name;
}

class ZeroRefusal : public testing::TestWithParam<RefusalCase> {};

TEST_P(ZeroRefusal, SaysWhyOrAccepts) {
    const RefusalCase& c = GetParam();
    // An accepted zero gives no text, which value_or turns into the empty string of the table. One
    // NaN among two frames is enough for a refusal.
    EXPECT_EQ(zero_refusal(averaged(c.frames)).value_or(""), c.refusal);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Table, ZeroRefusal,
    testing::Values(
        RefusalCase{"noFrame", {}, "No complete frame arrived during the averaging time."},
        RefusalCase{"nanChannel", {{{1, 1.0}, {4, NAN_VALUE}}, {{1, 1.0}, {4, 2.0}}},
                    "The mean of channel 4 is nan, not a finite value."},
        RefusalCase{"infiniteChannel", {{{1, 1.0}, {2, -INF}}}, "The mean of channel 2 is -inf, not a finite value."},
        RefusalCase{"oneGoodFrame", {{{1, 120.0}, {2, -85.0}}}, ""}),
    [](const testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });
// clang-format on

TEST(MakeZero, KeepsEachChannelsMeanAndHowItWasTaken) {
    // Channel 1 averages (118 + 122) / 2 = 120 and channel 2 (-84 - 86) / 2 = -85.
    const Zero zero =
        make_zero(averaged({{{1, 118.0}, {2, -84.0}}, {{1, 122.0}, {2, -86.0}}}), "2026-12-15T09:00:00");
    EXPECT_EQ(zero.offsets, (ChannelMap{{1, 120.0}, {2, -85.0}}));
    EXPECT_EQ(zero.frames, 2);
    EXPECT_EQ(zero.taken_at, "2026-12-15T09:00:00");
}
} // namespace
