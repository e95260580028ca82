// The simulated amplifier library against the amplifier library's table, loaded like the real one.

#include "amplifier_control.h"
#include "axial_bending.h"
#include "sim_library.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <sstream>
#include <vector>

namespace {
constexpr int PORT = 3;
constexpr int WIDTH = MEGSV86SIM_FRAME_WIDTH;
constexpr double UNTOUCHED = -12345.0;

struct ReadResult {
    int result = 0;
    int valsread = 0;
    std::vector<double> values; // the whole array, untouched places still UNTOUCHED
};

class SimulatedAmplifier : public ::testing::Test {
protected:
    static SimLibrary& sim() {
        static SimLibrary loaded = SimLibrary::load(SIM_LIBRARY_FILE);
        return loaded;
    }
    void SetUp() override { sim().reset(); }
    void TearDown() override { sim().reset(); }

    const Gsv86Api& api = sim().api();

    ReadResult read(int count, int com = PORT) const {
        ReadResult r;
        r.values.assign(static_cast<std::size_t>(std::max(count, 0)) + 4, UNTOUCHED);
        int errflags = -1;
        r.result = api.GSV86readMultiple(com, 0, r.values.data(), count, &r.valsread, &errflags);
        return r;
    }

    // Open, transmitting at `rate_hz` with an empty buffer.
    void start(double rate_hz) const {
        ASSERT_EQ(api.GSV86actExt(PORT), 0);
        ASSERT_EQ(api.GSV86setFrequency(PORT, rate_hz), 0);
        ASSERT_EQ(api.GSV86startTX(PORT), 0);
        ASSERT_EQ(api.GSV86clearDeviceBuf(PORT), 0);
        ASSERT_EQ(api.GSV86clearDLLbuffer(PORT), 0);
    }
};

TEST_F(SimulatedAmplifier, CallsOnAClosedPortFailWithTheReason) {
    double a = 0.0, b = 0.0;
    int valsread = 0;
    const int codes[] = {
        api.GSV86startTX(7),
        api.GSV86stopTX(7),
        api.GSV86setFrequency(7, 50.0),
        api.GSV86getDataRateRange(7, &a, &b),
        static_cast<int>(api.GSV86getFrequency(7)),
        api.GSV86setModeAfilterAuto(7, 1),
        api.GSV86clearDeviceBuf(7),
        api.GSV86clearDLLbuffer(7),
        api.GSV86read(7, 1, &a),
        api.GSV86readMultiple(7, 0, &a, 1, &valsread, nullptr),
    };
    for (const int code : codes)
        EXPECT_LT(code, 0);
    EXPECT_EQ(dll_error_text(api, 7), "COM7 is not open");
    try {
        check(api, api.GSV86startTX(7), "GSV86startTX", 7);
        ADD_FAILURE() << "no error";
    } catch (const AmplifierError& e) {
        EXPECT_STREQ(e.what(), "GSV86startTX failed (rc=-1): COM7 is not open");
    }
}

TEST_F(SimulatedAmplifier, PortsOpenOnceAndReleaseHarmlessly) {
    EXPECT_LT(api.GSV86actExt(0), 0);
    EXPECT_EQ(dll_error_text(api, 0), "COM0 does not exist (ports 1 to 255)");
    EXPECT_LT(api.GSV86actExt(256), 0);
    EXPECT_EQ(api.GSV86actExt(255), 0);

    EXPECT_EQ(api.GSV86actExt(PORT), 0);
    EXPECT_LT(api.GSV86actExt(PORT), 0);
    EXPECT_EQ(dll_error_text(api, PORT), "COM3 is already open");
    EXPECT_GE(api.GSV86release(PORT), 0);
    EXPECT_GE(api.GSV86release(PORT), 0); // second release at shutdown: no failure
    EXPECT_GE(api.GSV86release(42), 0);   // never opened
    EXPECT_LT(api.GSV86startTX(PORT), 0);
    EXPECT_EQ(api.GSV86actExt(PORT), 0); // can be opened again
}

TEST_F(SimulatedAmplifier, RatesOutsideTheRangeAreRefused) {
    ASSERT_EQ(api.GSV86actExt(PORT), 0);
    double highest = 0.0, lowest = 0.0;
    ASSERT_EQ(api.GSV86getDataRateRange(PORT, &highest, &lowest), 0);
    EXPECT_EQ(highest, 4800.0);
    EXPECT_EQ(lowest, 1.0);
    for (const double bad : {0.5, 4800.5, 0.0, -50.0, std::numeric_limits<double>::quiet_NaN(),
                             std::numeric_limits<double>::infinity()}) {
        EXPECT_LT(api.GSV86setFrequency(PORT, bad), 0) << bad;
        EXPECT_TRUE(dll_error_text(api, PORT).starts_with("Data rate ")) << dll_error_text(api, PORT);
    }
    for (const double good : {1.0, 50.0, 4800.0}) {
        EXPECT_EQ(api.GSV86setFrequency(PORT, good), 0);
        EXPECT_EQ(api.GSV86getFrequency(PORT), good);
    }
    EXPECT_LT(api.GSV86setModeAfilterAuto(PORT, 2), 0);
    EXPECT_EQ(api.GSV86setModeAfilterAuto(PORT, 1), 0);
}

TEST_F(SimulatedAmplifier, StartUpSequenceRunsAgainstIt) {
    std::ostringstream console;
    init_device(api, PORT, 50.0, console);
    EXPECT_EQ(console.str(), "Connecting to MEGSV86 on COM3 ...\n"
                             "Allowed data rate range according to device: 1.000 .. 4800.000 Hz\n"
                             "Actual device frequency: 50 Hz\n"
                             "Transmission started.\n");
    EXPECT_EQ(api.GSV86stopTX(PORT), 0);
    EXPECT_EQ(api.GSV86release(PORT), 0);
}

TEST_F(SimulatedAmplifier, ReadsWholeFramesOldestFirstWithinCount) {
    const double first[WIDTH] = {1, 2, 3, 4, 5, 6, 7, 8};
    const double second[WIDTH] = {11, 12, 13, 14, 15, 16, 17, 18};
    ASSERT_EQ(sim().set_frame(first, WIDTH), 0);
    start(10.0);
    ASSERT_EQ(sim().advance_clock(1.0), 0);
    double newest = 0.0;
    ASSERT_EQ(api.GSV86read(PORT, 8, &newest), 1); // frames made so far carry the first values
    EXPECT_EQ(newest, 8.0);
    ASSERT_EQ(sim().set_frame(second, WIDTH), 0);
    ASSERT_EQ(sim().advance_clock(1.0), 0);

    // 2.5 frames asked for: two whole frames, the rest of the array untouched.
    ReadResult r = read(2 * WIDTH + 4);
    EXPECT_GT(r.result, 0);
    ASSERT_EQ(r.valsread, 2 * WIDTH);
    for (int i = 0; i < 2 * WIDTH; ++i)
        EXPECT_EQ(r.values[i], first[i % WIDTH]) << i;
    for (std::size_t i = 2 * WIDTH; i < r.values.size(); ++i)
        EXPECT_EQ(r.values[i], UNTOUCHED) << i;

    // The rest: eight more of the first values, then the ten of the second, in order.
    r = read(100 * WIDTH);
    ASSERT_GE(r.valsread, 18 * WIDTH);
    EXPECT_EQ(r.valsread % WIDTH, 0);
    for (int f = 0; f < 18; ++f)
        EXPECT_EQ(r.values[static_cast<std::size_t>(f * WIDTH)], f < 8 ? 1.0 : 11.0) << "frame " << f;
    EXPECT_EQ(r.values[static_cast<std::size_t>(r.valsread)], UNTOUCHED);
}

TEST_F(SimulatedAmplifier, NothingToReadGivesZero) {
    start(1.0);
    for (const int count : {0, WIDTH - 1, 10 * WIDTH}) {
        const ReadResult r = read(count);
        EXPECT_EQ(r.result, 0) << count;
        EXPECT_EQ(r.valsread, 0) << count;
        EXPECT_EQ(r.values[0], UNTOUCHED) << count;
    }
    // Bad arguments fail instead of writing anywhere.
    EXPECT_LT(read(-8).result, 0);
    EXPECT_LT(api.GSV86readMultiple(PORT, 0, nullptr, 8, nullptr, nullptr), 0);
    int valsread = 0;
    double value = 0.0;
    EXPECT_LT(api.GSV86readMultiple(PORT, 3, &value, 1, &valsread, nullptr), 0);
    EXPECT_EQ(dll_error_text(api, PORT), "GSV86readMultiple: channel 3 not supported; 0 reads all channels");
}

TEST_F(SimulatedAmplifier, BufferKeepsTheNewestFramesUpToItsLimit) {
    start(4800.0);
    // Nobody reads for a long time: memory and work stay bounded, the oldest frames are gone.
    ASSERT_EQ(sim().advance_clock(1e6), 0);
    const ReadResult r = read((MEGSV86SIM_BUFFER_FRAMES + 100) * WIDTH);
    EXPECT_EQ(r.valsread, MEGSV86SIM_BUFFER_FRAMES * WIDTH);
    EXPECT_EQ(r.result, r.valsread);
}

TEST_F(SimulatedAmplifier, StopKeepsSentFramesAndClearingDropsThem) {
    start(1.0);
    ASSERT_EQ(sim().advance_clock(5.0), 0);
    ASSERT_EQ(api.GSV86stopTX(PORT), 0);
    ASSERT_EQ(sim().advance_clock(5.0), 0);
    EXPECT_EQ(read(100 * WIDTH).valsread, 5 * WIDTH); // none made while stopped

    ASSERT_EQ(api.GSV86startTX(PORT), 0);
    ASSERT_EQ(sim().advance_clock(5.0), 0);
    ASSERT_EQ(api.GSV86clearDeviceBuf(PORT), 0);
    ASSERT_EQ(api.GSV86clearDLLbuffer(PORT), 0);
    EXPECT_EQ(read(100 * WIDTH).valsread, 0);
}

TEST_F(SimulatedAmplifier, LiveSignalMovesBothPlanesThroughClassLimits) {
    start(50.0);
    ASSERT_EQ(sim().advance_clock(30.0), 0); // more than one 24 s load cycle
    const ReadResult r = read(MEGSV86SIM_BUFFER_FRAMES * WIDTH);
    ASSERT_GE(r.valsread, 1400 * WIDTH);
    double min_axial = 1e9, max_axial = -1e9;
    double min_mag_a = 1e9, max_mag_a = 0.0, min_mag_b = 1e9, max_mag_b = 0.0;
    double phi_difference = 0.0;
    for (int f = 0; f < r.valsread / WIDTH; ++f) {
        const double* v = &r.values[static_cast<std::size_t>(f * WIDTH)];
        const BendingResult a = axial_bending(v[0], v[1], v[2], v[3]);
        const BendingResult b = axial_bending(v[4], v[5], v[6], v[7]);
        min_axial = std::min(min_axial, a.eps_ax);
        max_axial = std::max(max_axial, a.eps_ax);
        EXPECT_NEAR(a.eps_ax, b.eps_ax, 10.0); // one load through both planes, up to gauge noise
        min_mag_a = std::min(min_mag_a, a.eps_b_mag);
        max_mag_a = std::max(max_mag_a, a.eps_b_mag);
        min_mag_b = std::min(min_mag_b, b.eps_b_mag);
        max_mag_b = std::max(max_mag_b, b.eps_b_mag);
        phi_difference =
            std::max(phi_difference, std::fabs(std::remainder(a.phi - b.phi, 2 * std::numbers::pi)));
    }
    EXPECT_LT(min_axial, 100.0);
    EXPECT_GT(max_axial, 2300.0);
    EXPECT_LT(max_axial, 2600.0);
    // The default small-strain limits are 30, 50, 100, 200: plane A starts below 30, B above it, and
    // both grow past the next limits with the load.
    EXPECT_LT(min_mag_a, 30.0);
    EXPECT_GT(max_mag_a, 50.0);
    EXPECT_GT(min_mag_b, 30.0);
    EXPECT_GT(max_mag_b, 90.0);
    EXPECT_GT(phi_difference, std::numbers::pi / 4); // the planes bend in different directions
}

TEST_F(SimulatedAmplifier, FaultFromTheNthCallOnWithItsText) {
    ASSERT_EQ(sim().fail("GSV86actExt", 2, -5.0, "port busy", -1), 0);
    EXPECT_EQ(api.GSV86actExt(PORT), 0);
    EXPECT_EQ(api.GSV86release(PORT), 0);
    for (int call = 2; call <= 3; ++call) {
        EXPECT_EQ(api.GSV86actExt(PORT), -5) << call;
        EXPECT_EQ(dll_error_text(api, PORT), "port busy");
    }

    ASSERT_EQ(sim().fail("GSV86getFrequency", 1, std::numeric_limits<double>::quiet_NaN(), nullptr, 0), 0);
    EXPECT_TRUE(std::isnan(api.GSV86getFrequency(PORT)));
    EXPECT_EQ(dll_error_text(api, PORT), "");

    EXPECT_LT(sim().fail("GSV86nonsense", 1, -1.0, nullptr, 0), 0);
    EXPECT_LT(sim().fail("GSV86release", 0, -1.0, nullptr, 0), 0);
    EXPECT_LT(sim().fail("GSV86release", 1, -1.5, nullptr, 0), 0);
}

TEST_F(SimulatedAmplifier, ErrorTextIsCopiedAsRawBytesAtMost256) {
    const std::string invalid_utf8 = "lost \xff\xfe"
                                     "contact";
    ASSERT_EQ(sim().fail("GSV86startTX", 1, -1.0, invalid_utf8.data(), static_cast<int>(invalid_utf8.size())),
              0);
    EXPECT_LT(api.GSV86startTX(PORT), 0);
    EXPECT_EQ(dll_error_text(api, PORT), "lost contact");

    const std::string long_text(300, 'x');
    ASSERT_EQ(sim().fail("GSV86stopTX", 1, -1.0, long_text.data(), static_cast<int>(long_text.size())), 0);
    EXPECT_LT(api.GSV86stopTX(PORT), 0);
    std::vector<char> buffer(300, '#');
    (void)api.GSV86getLastErrorText(PORT, buffer.data());
    EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + 256), std::string(256, 'x'));
    EXPECT_EQ(buffer[256], '#') << "wrote past the 256-byte buffer";
    EXPECT_EQ(dll_error_text(api, PORT), std::string(256, 'x'));
}

TEST_F(SimulatedAmplifier, ScriptedReadsComeFirstAndNeverWritePastCount) {
    start(1.0);
    std::vector<double> values(40);
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = static_cast<double>(i);
    ASSERT_EQ(sim().script_read(5, 48, values.data(), 40), 0);
    ASSERT_EQ(sim().script_read(-3, 0, nullptr, 0), 0);

    ReadResult r = read(16);
    EXPECT_EQ(r.result, 5);
    EXPECT_EQ(r.valsread, 48); // reported as scripted, though only 16 were written
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(r.values[i], i);
    EXPECT_EQ(r.values[16], UNTOUCHED);

    EXPECT_EQ(read(16).result, -3);
    EXPECT_EQ(read(16).result, 0); // script used up: the live path, nothing due yet at 1 Hz
}
} // namespace
