// What the window keeps of its reads: the values of the last read that delivered a frame, the start
// values before that, and the channel order it hands to the frame reading. The frame arithmetic
// itself is tested with the amplifier code.
#include "amplifier_control.h"
#include "view_fixture.h"

namespace {

using ReadValuesTest = ViewTest;

ChannelValues start_values() {
    ChannelValues values;
    for (int c = 1; c <= 8; ++c)
        values[c] = 0.0;
    return values;
}

TEST_F(ReadValuesTest, StartValuesUntilAFrameArrivesThenTheLastGoodRead) {
    BendingViewProbe v = make_view();
    EXPECT_EQ(v._last_vals, start_values());
    script().reads.push_back(counting_read(8, 5, 7)); // no complete frame
    EXPECT_EQ(v._read_values(), start_values());
    script().reads.push_back(counting_read(8, 5, 24));
    EXPECT_EQ(v._read_values(), channels_1_to_8(16));
    EXPECT_EQ(v._last_vals, channels_1_to_8(16));
    script().reads.push_back({0, 0, {}});
    script().reads.push_back(counting_read(8, 5, 7));
    EXPECT_EQ(v._read_values(), channels_1_to_8(16));
    EXPECT_EQ(v._read_values(), channels_1_to_8(16));
}

TEST_F(ReadValuesTest, FailedReadLeavesTheLastValues) {
    BendingViewProbe v = make_view();
    script().reads.push_back(counting_read(8, 5, 24));
    script().reads.push_back(counting_read(8, 5, 48)); // the newest frame would lie beyond the array
    script().reads.push_back({-1, 0, {}});             // the library fails
    (void)v._read_values();
    EXPECT_THROW((void)v._read_values(), AmplifierError);
    EXPECT_THROW((void)v._read_values(), AmplifierError);
    EXPECT_EQ(v._last_vals, channels_1_to_8(16));
}

TEST_F(ReadValuesTest, ChannelListIsReadInAscendingOrderWhateverItsOrder) {
    Settings s = test_settings();
    s.CHANNELS = {9, 2, 5};
    BendingViewProbe v = make_view(s);
    script().reads.push_back({1, 3, {0.5, 1.5, 2.5}});
    EXPECT_EQ(v._read_values(), (ChannelValues{{2, 0.5}, {5, 1.5}, {9, 2.5}}));
}

TEST_F(ReadValuesTest, NoChannelsGiveNoStartValues) {
    Settings s = test_settings();
    s.CHANNELS = {};
    BendingViewProbe v = make_view(s);
    EXPECT_TRUE(v._last_vals.empty());
    EXPECT_TRUE(v._read_values().empty());
}

} // namespace
