#include "amplifier_control.h"
#include "view_fixture.h"

#include <climits>

namespace {

using ReadValuesTest = ViewTest;

ChannelValues start_values() {
    ChannelValues values;
    for (int c = 1; c <= 8; ++c)
        values[c] = 0.0;
    return values;
}

// Channels 1-8 holding first, first + 1, ... first + 7.
ChannelValues channels_1_to_8(double first) {
    ChannelValues values;
    for (int c = 1; c <= 8; ++c)
        values[c] = first + c - 1;
    return values;
}

// 8 channels, mult_frames 5, so 40 values are asked for; the array holds 0, 1, 2, ... in order.
TEST_F(ReadValuesTest, NewestCompleteFrameGoesToTheChannelsInAscendingOrder) {
    const struct {
        int valsread;
        double first_value; // of the frame returned; -1: the start values (all 0.0)
    } cases[] = {
        {24, 16}, // frames 0-2 complete
        {12, 0},  // one complete frame, the partial one ignored
        {7, -1},  // no complete frame: last values
        {40, 32}, // the array full
        {47, 32}, // beyond the array but short of another frame: the array's last frame
    };
    for (const auto& c : cases) {
        reset_script();
        BendingView& v = make_view();
        script().reads.push_back(counting_read(8, 5, c.valsread));
        const ChannelValues expected = c.first_value < 0 ? start_values() : channels_1_to_8(c.first_value);
        const ChannelValues got = v._read_values();
        EXPECT_EQ(got, expected) << "valsread " << c.valsread;
        EXPECT_EQ(v._last_vals, got);
        EXPECT_EQ(script().requested_counts, std::vector<int>{40});
    }
}

TEST_F(ReadValuesTest, FrameBeyondTheArrayIsAnErrorAndLastValuesStay) {
    BendingView& v = make_view();
    script().reads.push_back(counting_read(8, 5, 24));
    script().reads.push_back(counting_read(8, 5, 48));
    (void)v._read_values();
    EXPECT_THROW((void)v._read_values(), AmplifierError);
    EXPECT_EQ(v._last_vals, channels_1_to_8(16));
}

TEST_F(ReadValuesTest, NothingNewReturnsTheLastGoodReadNotTheStartValues) {
    BendingView& v = make_view();
    script().reads.push_back(counting_read(8, 5, 24));
    script().reads.push_back({0, 0, {}});
    script().reads.push_back(counting_read(8, 5, 7));
    (void)v._read_values();
    EXPECT_EQ(v._read_values(), channels_1_to_8(16));
    EXPECT_EQ(v._read_values(), channels_1_to_8(16));
}

TEST_F(ReadValuesTest, ZeroFramesAskForNothingAndKeepTheStartValues) {
    Settings s = test_settings();
    s.MULT_FRAMES = 0;
    BendingView& v = make_view(s);
    script().reads.push_back({1, 8, {1, 2, 3, 4, 5, 6, 7, 8}});
    EXPECT_THROW((void)v._read_values(), AmplifierError); // 8 values can't fit an array of 0
    script().reads.push_back({1, 0, {}});
    EXPECT_EQ(v._read_values(), start_values());
    EXPECT_EQ(script().requested_counts, (std::vector<int>{0, 0}));
}

TEST_F(ReadValuesTest, ChannelNumbersAreLabelsNotPositions) {
    Settings s = test_settings();
    s.CHANNELS = {9, 2, 5}; // order of the list doesn't matter, the numbers do
    BendingView& v = make_view(s);
    script().reads.push_back({1, 3, {0.5, 1.5, 2.5}});
    EXPECT_EQ(v._read_values(), (ChannelValues{{2, 0.5}, {5, 1.5}, {9, 2.5}}));
}

TEST_F(ReadValuesTest, RequestsThatCannotBeMadeFailBeforeTheLibraryIsCalled) {
    for (const int mult_frames : {-1, INT_MIN, INT_MAX, 125'001}) {
        reset_script();
        Settings s = test_settings();
        s.MULT_FRAMES = mult_frames;
        BendingView& v = make_view(s);
        EXPECT_THROW((void)v._read_values(), AmplifierError) << mult_frames;
        EXPECT_TRUE(script().calls.empty()) << mult_frames;
    }
}

TEST_F(ReadValuesTest, NoChannelsMakeAnyDeliveryAFailure) {
    Settings s = test_settings();
    s.CHANNELS = {};
    BendingView& v = make_view(s);
    EXPECT_TRUE(v._last_vals.empty());
    script().reads.push_back({0, 0, {}});
    EXPECT_TRUE(v._read_values().empty());
    script().reads.push_back({1, 0, {}});
    EXPECT_THROW((void)v._read_values(), AmplifierError);
}

TEST_F(ReadValuesTest, LibraryFailureClearsBothBuffersThenReportsTheLibraryText) {
    for (const std::string text : {"COM3 not open", ""}) {
        reset_script();
        BendingView& v = make_view();
        script().reads.push_back({-1, 0, {}});
        script().error_text = text;
        try {
            (void)v._read_values();
            ADD_FAILURE() << "no error";
        } catch (const AmplifierError& e) {
            EXPECT_EQ(std::string(e.what()), "GSV86readMultiple error: " + text);
        }
        EXPECT_EQ(script().calls, (std::vector<std::string>{"GSV86readMultiple", "GSV86clearDeviceBuf",
                                                            "GSV86clearDLLbuffer", "GSV86getLastErrorText"}));
        EXPECT_EQ(v._last_vals, start_values());
    }
}

} // namespace
