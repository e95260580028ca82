// Reading the newest complete frame: which values of a read go to which channel, when a read gives
// nothing new, and which reads fail, against a scripted library.
#include "amplifier_control.h"
#include "error_message.h"
#include "frame_reading.h"
#include "scripted_amplifier.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>
#include <vector>

namespace {

const std::vector<int> CHANNELS_1_TO_8{1, 2, 3, 4, 5, 6, 7, 8};
const std::vector<std::string> READ_ONLY{"GSV86readMultiple"};
const std::vector<std::string> FAILED_READ{"GSV86readMultiple", "GSV86clearDeviceBuf", "GSV86clearDLLbuffer",
                                           "GSV86getLastErrorText"};

enum class Outcome { frame, nothing_new, error };

struct FrameCase {
    const char* name;
    std::vector<int> channels; ///< ascending, as the window hands them in
    int mult_frames;
    ScriptedRead read;
    Outcome outcome;
    ChannelValues frame = {};                ///< for Outcome::frame
    std::vector<int> requested_counts = {};  ///< empty: the library is never called
    std::vector<std::string> calls = {};     ///< entry points called, in order
    std::string error_text = {};             ///< what the library's error-text fetch gives
    std::optional<std::string> message = {}; ///< exact message of the error, where the case names it
};

void PrintTo(const FrameCase& c, std::ostream* os) {
    *os << c.name;
}

class FrameReading : public testing::TestWithParam<FrameCase> {
protected:
    void SetUp() override { reset_script(); }
};

TEST_P(FrameReading, NewestCompleteFrameOrNothingOrAnError) {
    const FrameCase& c = GetParam();
    script().reads.push_back(c.read);
    script().error_text = c.error_text;
    const Gsv86Api api = scripted_api();
    switch (c.outcome) {
    case Outcome::frame:
        EXPECT_EQ(read_newest_frame(api, 3, c.channels, c.mult_frames),
                  std::optional<ChannelValues>(c.frame));
        break;
    case Outcome::nothing_new:
        EXPECT_EQ(read_newest_frame(api, 3, c.channels, c.mult_frames), std::nullopt);
        break;
    case Outcome::error: {
        const std::string message = error_message_of<AmplifierError>(
            [&] { return read_newest_frame(api, 3, c.channels, c.mult_frames); });
        EXPECT_NE(message, NO_ERROR_RAISED);
        if (c.message) {
            EXPECT_EQ(message, *c.message);
        }
        break;
    }
    }
    EXPECT_EQ(script().requested_counts, c.requested_counts);
    EXPECT_EQ(script().calls, c.calls);
}

// 8 channels and mult_frames 5 ask for 40 values; counting_read fills the array with 0, 1, 2, ...
// One case a row, as written: the formatter would put one field a line.
// GCC 12 at -O3 warns that the values of a case's read "may be used uninitialized" where it destroys
// the temporary cases of this list (-Wmaybe-uninitialized); every case is whole, so it is a false
// positive, silenced for this list alone.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, FrameReading,
    testing::Values(
        FrameCase{"threeCompleteFrames", CHANNELS_1_TO_8, 5, counting_read(8, 5, 24), Outcome::frame,
                  channels_1_to_8(16), {40}, READ_ONLY},
        FrameCase{"partialFrameIgnored", CHANNELS_1_TO_8, 5, counting_read(8, 5, 12), Outcome::frame,
                  channels_1_to_8(0), {40}, READ_ONLY},
        FrameCase{"noCompleteFrame", CHANNELS_1_TO_8, 5, counting_read(8, 5, 7), Outcome::nothing_new, {},
                  {40}, READ_ONLY},
        FrameCase{"arrayFull", CHANNELS_1_TO_8, 5, counting_read(8, 5, 40), Outcome::frame,
                  channels_1_to_8(32), {40}, READ_ONLY},
        // Beyond the array but short of another frame: the array's last frame.
        FrameCase{"beyondTheArrayShortOfAFrame", CHANNELS_1_TO_8, 5, counting_read(8, 5, 47), Outcome::frame,
                  channels_1_to_8(32), {40}, READ_ONLY},
        FrameCase{"newestFrameBeyondTheArray", CHANNELS_1_TO_8, 5, counting_read(8, 5, 48), Outcome::error,
                  {}, {40}, READ_ONLY, "",
                  "GSV86readMultiple reported 48 values for an array of 40; the newest frame would lie "
                  "beyond it"},
        FrameCase{"resultZero", CHANNELS_1_TO_8, 5, {0, 0, {}}, Outcome::nothing_new, {}, {40}, READ_ONLY},
        // Channel numbers are labels, not positions: the first value goes to the lowest number.
        FrameCase{"channelNumbersAreLabels", {2, 5, 9}, 5, {1, 3, {0.5, 1.5, 2.5}}, Outcome::frame,
                  {{2, 0.5}, {5, 1.5}, {9, 2.5}}, {15}, READ_ONLY},
        // mult_frames 0 asks for nothing: any value delivered would lie beyond the array.
        FrameCase{"zeroFramesDeliveringValues", CHANNELS_1_TO_8, 0, {1, 8, {1, 2, 3, 4, 5, 6, 7, 8}},
                  Outcome::error, {}, {0}, READ_ONLY},
        FrameCase{"zeroFramesDeliveringNothing", CHANNELS_1_TO_8, 0, {1, 0, {}}, Outcome::nothing_new, {},
                  {0}, READ_ONLY},
        // Requests that cannot be made fail before the library is called.
        FrameCase{"negativeFrames", CHANNELS_1_TO_8, -1, {}, Outcome::error, {}, {}, {}},
        FrameCase{"mostNegativeFrames", CHANNELS_1_TO_8, INT_MIN, {}, Outcome::error, {}, {}, {}},
        FrameCase{"mostFrames", CHANNELS_1_TO_8, INT_MAX, {}, Outcome::error, {}, {}, {}},
        FrameCase{"oneFrameTooMany", CHANNELS_1_TO_8, 125'001, {}, Outcome::error, {}, {}, {}},
        // No channels: nothing is a frame, so any delivery is a failure.
        FrameCase{"noChannelsNothingDelivered", {}, 5, {0, 0, {}}, Outcome::nothing_new, {}, {0}, READ_ONLY},
        FrameCase{"noChannelsPositiveResult", {}, 5, {1, 0, {}}, Outcome::error, {}, {0}, READ_ONLY},
        // A library failure clears both buffers, then reports the text fetched after them.
        FrameCase{"libraryFailure", CHANNELS_1_TO_8, 5, {-1, 0, {}}, Outcome::error, {}, {40}, FAILED_READ,
                  "COM3 not open", "GSV86readMultiple error: COM3 not open"},
        FrameCase{"libraryFailureWithoutText", CHANNELS_1_TO_8, 5, {-1, 0, {}}, Outcome::error, {}, {40},
                  FAILED_READ, "", "GSV86readMultiple error: "}),
    [](const testing::TestParamInfo<FrameCase>& info) { return std::string(info.param.name); });
// clang-format on
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

} // namespace
