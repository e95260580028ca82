// The simulated amplifier library against the amplifier library's table, loaded like the real one.

#include "amplifier_control.h"
#include "axial_bending.h"
#include "classify_alignment.h"
#include "error_message.h"
#include "probe_model.h"
#include "shown_library_text.h"
#include "sim_library.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <map>
#include <numbers>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {
constexpr int PORT = 3;
constexpr int WIDTH = MEGSV86SIM_FRAME_WIDTH;
constexpr double UNTOUCHED = -12345.0;
constexpr double NAN_VALUE = std::numeric_limits<double>::quiet_NaN();
constexpr double INF = std::numeric_limits<double>::infinity();
// A channel's mean over a capture of 2400 frames scatters by 2 / sqrt(2400) = 0.04 around the model.
constexpr double MEAN_TOLERANCE = 0.25;
constexpr double CAPTURE_RATE_HZ = 4800.0;
constexpr double CAPTURE_S = 0.5;

struct ReadResult {
    int result = 0;
    int valsread = 0;
    std::vector<double> values; // the whole array, untouched places still UNTOUCHED
};

[[nodiscard]] double mean_offset(const probe_model::Plane& plane) {
    return (plane.offsets[0] + plane.offsets[1] + plane.offsets[2] + plane.offsets[3]) / 4.0;
}

/// Both planes' axial strain of every frame read, each plane's mean gauge offset taken off: the load.
[[nodiscard]] std::vector<double> applied_axial(const ReadResult& r) {
    std::vector<double> axial;
    for (int f = 0; f < r.valsread / WIDTH; ++f) {
        const double* v = &r.values[static_cast<std::size_t>(f * WIDTH)];
        const double a = axial_bending(v[0], v[1], v[2], v[3]).eps_ax - mean_offset(probe_model::PLANE_A);
        const double b = axial_bending(v[4], v[5], v[6], v[7]).eps_ax - mean_offset(probe_model::PLANE_B);
        axial.push_back((a + b) / 2.0);
    }
    return axial;
}

/// Axial strain and bending of `plane` (0: A, 1: B) from a capture's means, less those of `zero`.
[[nodiscard]] BendingResult zeroed(const FrameStats& capture, const FrameStats& zero, std::size_t plane) {
    std::array<double, 4> e{};
    for (std::size_t g = 0; g < e.size(); ++g)
        e[g] = capture.mean[plane * 4 + g] - zero.mean[plane * 4 + g];
    return axial_bending(e[0], e[1], e[2], e[3]);
}

void expect_model_frame_of(const FrameStats& capture, double axial, int orientation_deg, bool inverted) {
    ASSERT_GT(capture.frames, 1000);
    const auto expected = probe_model::frame_gauges(axial, orientation_deg, inverted);
    for (std::size_t c = 0; c < expected.size(); ++c)
        EXPECT_NEAR(capture.mean[c], expected[c], MEAN_TOLERANCE)
            << "channel " << c + 1 << " at " << axial << ", " << orientation_deg << " deg"
            << (inverted ? ", inverted" : "");
}

void expect_model_frame(const FrameStats& capture, double axial, int orientation_deg) {
    expect_model_frame_of(capture, axial, orientation_deg, false);
}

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

    // Frames of the next `seconds` of the library's clock: whatever was buffered before is dropped.
    FrameStats capture(double seconds = CAPTURE_S) const {
        (void)read_frame_stats(api, PORT);
        EXPECT_EQ(sim().advance_clock(seconds), 0);
        return read_frame_stats(api, PORT);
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
    EXPECT_EQ(error_message_of<AmplifierError>([&] { check(api, api.GSV86startTX(7), "GSV86startTX", 7); }),
              "GSV86startTX failed (rc=-1): COM7 is not open");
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

TEST_F(SimulatedAmplifier, NoLoadShowsTheGaugeOffsetsWithTheirNoise) {
    start(CAPTURE_RATE_HZ);
    ASSERT_EQ(sim().hold_load(0.0), 0);
    const FrameStats s = capture();
    expect_model_frame(s, 0.0, 0);
    for (std::size_t c = 0; c < WIDTH; ++c) {
        EXPECT_NEAR(s.mean[c], probe_model::PLANES[c / 4].offsets[c % 4], MEAN_TOLERANCE)
            << "channel " << c + 1;
        EXPECT_NEAR(s.sd[c], probe_model::GAUGE_NOISE_SIGMA, 0.1) << "channel " << c + 1;
    }
}

TEST_F(SimulatedAmplifier, HeldLoadGivesTheModelsGaugeValues) {
    struct Case {
        double axial;
        int orientation_deg;
    };
    // Compression too: the sign of the load carries through.
    const Case cases[] = {{800.0, 0}, {2400.0, 0}, {1600.0, 90}, {2400.0, 180}, {-500.0, 270}};
    start(CAPTURE_RATE_HZ);
    for (const Case& c : cases) {
        ASSERT_EQ(sim().hold_load(c.axial), 0);
        ASSERT_EQ(sim().set_orientation(c.orientation_deg), 0);
        expect_model_frame(capture(), c.axial, c.orientation_deg);
    }
}

// What a verification run does: zero at no load, capture at a load with the probe turned through all
// four orientations. The frame's bending turns with the machine, the probe's own stays with the probe.
TEST_F(SimulatedAmplifier, TurningTheProbeTurnsOnlyTheFramesBending) {
    constexpr double LOAD = 2000.0;
    constexpr double TOLERANCE = 0.25; // a zeroed bending component of two captures scatters by 0.04
    start(CAPTURE_RATE_HZ);
    ASSERT_EQ(sim().hold_load(0.0), 0);
    const FrameStats zero = capture();
    ASSERT_EQ(sim().hold_load(LOAD), 0);
    std::map<int, std::array<BendingResult, 2>> seen; // orientation -> plane A, B
    for (const int deg : probe_model::ORIENTATIONS_DEG) {
        ASSERT_EQ(sim().set_orientation(deg), 0);
        const FrameStats s = capture();
        for (std::size_t p = 0; p < 2; ++p) {
            seen[deg][p] = zeroed(s, zero, p);
            EXPECT_NEAR(seen[deg][p].eps_ax, LOAD, TOLERANCE) << deg << " deg, plane " << p;
        }
    }
    constexpr double DEGREE = std::numbers::pi / 180.0;
    for (std::size_t p = 0; p < 2; ++p) {
        SCOPED_TRACE(p == 0 ? "plane A" : "plane B");
        const probe_model::Plane& m = probe_model::PLANES[p];
        const BendingResult& r0 = seen[0][p];
        const BendingResult& r180 = seen[180][p];
        const double frame_x = (r0.eps_bx - r180.eps_bx) / 2.0;
        const double frame_y = (r0.eps_by - r180.eps_by) / 2.0;
        const double probe_x = (r0.eps_bx + r180.eps_bx) / 2.0;
        const double probe_y = (r0.eps_by + r180.eps_by) / 2.0;
        EXPECT_NEAR(frame_x, m.frame_gain * LOAD * std::cos(m.frame_deg * DEGREE), TOLERANCE);
        EXPECT_NEAR(frame_y, m.frame_gain * LOAD * std::sin(m.frame_deg * DEGREE), TOLERANCE);
        EXPECT_NEAR(probe_x, m.probe_gain * LOAD * std::cos(m.probe_deg * DEGREE), TOLERANCE);
        EXPECT_NEAR(probe_y, m.probe_gain * LOAD * std::sin(m.probe_deg * DEGREE), TOLERANCE);
        // Turned a quarter counter-clockwise, the gauges see the frame's vector a quarter clockwise.
        EXPECT_NEAR(seen[90][p].eps_bx - probe_x, frame_y, TOLERANCE);
        EXPECT_NEAR(seen[90][p].eps_by - probe_y, -frame_x, TOLERANCE);
        EXPECT_NEAR(seen[270][p].eps_bx - probe_x, -frame_y, TOLERANCE);
        EXPECT_NEAR(seen[270][p].eps_by - probe_y, frame_x, TOLERANCE);
    }
}

// Turned end over end about the line through its 0° and 180° gauges, the probe's plane A stands where B
// stood and the other way round, its 90° and 270° gauges facing the other way: each plane's 0/180 pair
// finds the frame's bending of the other height mirrored, (x, y) -> (x, -y); its own bending stays.
TEST_F(SimulatedAmplifier, InvertingTheProbeSwapsItsPlanesHeightsAndMirrorsItsSides) {
    constexpr double LOAD = 2000.0;
    constexpr double TOLERANCE = 0.25;
    start(CAPTURE_RATE_HZ);
    ASSERT_EQ(sim().hold_load(0.0), 0);
    const FrameStats zero = capture();
    ASSERT_EQ(sim().hold_load(LOAD), 0);
    struct Halves {
        double frame_x, frame_y, own_x, own_y;
    };
    std::map<int, std::array<Halves, 2>> pairs; // 0 upright, 1 inverted -> plane A, B
    for (const int inverted : {0, 1}) {
        ASSERT_EQ(sim().set_inverted(inverted), 0);
        ASSERT_EQ(sim().set_orientation(0), 0);
        const FrameStats at_0 = capture();
        expect_model_frame_of(at_0, LOAD, 0, inverted == 1);
        ASSERT_EQ(sim().set_orientation(180), 0);
        const FrameStats at_180 = capture();
        for (std::size_t p = 0; p < 2; ++p) {
            const BendingResult r0 = zeroed(at_0, zero, p);
            const BendingResult r180 = zeroed(at_180, zero, p);
            EXPECT_NEAR(r0.eps_ax, LOAD, TOLERANCE);
            pairs[inverted][p] = {(r0.eps_bx - r180.eps_bx) / 2, (r0.eps_by - r180.eps_by) / 2,
                                  (r0.eps_bx + r180.eps_bx) / 2, (r0.eps_by + r180.eps_by) / 2};
        }
    }
    for (std::size_t p = 0; p < 2; ++p) {
        SCOPED_TRACE(p == 0 ? "plane A" : "plane B");
        const Halves& upright = pairs[0][p];
        const Halves& inverted_other = pairs[1][1 - p]; // the plane at this height when inverted
        EXPECT_NEAR(inverted_other.frame_x, upright.frame_x, TOLERANCE);
        EXPECT_NEAR(inverted_other.frame_y, -upright.frame_y, TOLERANCE);
        EXPECT_NEAR(pairs[1][p].own_x, upright.own_x, TOLERANCE);
        EXPECT_NEAR(pairs[1][p].own_y, upright.own_y, TOLERANCE);
        EXPECT_GT(std::hypot(upright.frame_x, upright.frame_y), 50.0); // the model bends both heights
    }
    // Upright again; bad values change nothing; reset stands the probe upright.
    ASSERT_EQ(sim().set_inverted(0), 0);
    expect_model_frame_of(capture(), LOAD, 180, false);
    ASSERT_EQ(sim().set_inverted(1), 0);
    for (const int bad : {2, -1, INT_MIN})
        EXPECT_EQ(sim().set_inverted(bad), -1) << bad;
    expect_model_frame_of(capture(), LOAD, 180, true);
    sim().reset();
    start(CAPTURE_RATE_HZ);
    ASSERT_EQ(sim().hold_load(LOAD), 0);
    expect_model_frame_of(capture(), LOAD, 0, false);
}

TEST_F(SimulatedAmplifier, LoadProgramHoldsEachLevelLongEnoughToZeroAndCapture) {
    using namespace probe_model;
    constexpr double RATE_HZ = 10.0;
    constexpr double NEAR_LEVEL = 4.0; // the load of one frame scatters by 0.7 around it
    start(RATE_HZ);
    ASSERT_EQ(sim().advance_clock(2.0 * LOAD_PERIOD_S + 1.0), 0);
    const std::vector<double> axial = applied_axial(read(MEGSV86SIM_BUFFER_FRAMES * WIDTH));
    const auto period = static_cast<std::size_t>(std::lround(LOAD_PERIOD_S * RATE_HZ));
    ASSERT_GT(axial.size(), 2 * period);

    // Smooth ramps that never overshoot, the same every period.
    double largest_step = 0.0, largest_repeat_difference = 0.0;
    for (std::size_t i = 1; i < axial.size(); ++i)
        largest_step = std::max(largest_step, std::fabs(axial[i] - axial[i - 1]));
    for (std::size_t i = 0; i + period < axial.size(); ++i)
        largest_repeat_difference =
            std::max(largest_repeat_difference, std::fabs(axial[i + period] - axial[i]));
    EXPECT_LT(largest_step, 80.0); // a 800 step would be a jump, the steepest ramp moves 63 in 0.1 s
    EXPECT_LT(largest_repeat_difference, 6.0);
    EXPECT_GT(*std::min_element(axial.begin(), axial.end()), LOAD_LEVELS.front() - NEAR_LEVEL);
    EXPECT_LT(*std::max_element(axial.begin(), axial.end()), LOAD_LEVELS.back() + NEAR_LEVEL);

    // Each level's longest run of frames near it: how long it holds and where in the period it starts.
    struct Run {
        std::size_t start = 0;
        std::size_t length = 0;
    };
    std::array<Run, LOAD_LEVELS.size()> longest{};
    for (std::size_t level = 0; level < LOAD_LEVELS.size(); ++level) {
        Run current;
        for (std::size_t i = 0; i < axial.size(); ++i) {
            if (std::fabs(axial[i] - LOAD_LEVELS[level]) > NEAR_LEVEL) {
                current = {i + 1, 0};
                continue;
            }
            if (++current.length > longest[level].length)
                longest[level] = current;
        }
    }
    for (std::size_t level = 0; level < LOAD_LEVELS.size(); ++level) {
        SCOPED_TRACE(LOAD_LEVELS[level]);
        const double held_s = static_cast<double>(longest[level].length) / RATE_HZ;
        EXPECT_GE(held_s, 10.0);
        EXPECT_LE(held_s, LOAD_HOLD_S + 0.5);
        const std::size_t after_no_load =
            (longest[level].start % period + period - longest[0].start % period) % period;
        EXPECT_NEAR(static_cast<double>(after_no_load) / RATE_HZ, plateau_start_s(level), 0.35);
    }
}

TEST_F(SimulatedAmplifier, BadControlValuesAreRefusedAndChangeNothing) {
    start(CAPTURE_RATE_HZ);
    ASSERT_EQ(sim().set_orientation(180), 0);
    ASSERT_EQ(sim().hold_load(1500.0), 0);
    for (const int bad : {45, -90, 360, 1, INT_MIN})
        EXPECT_EQ(sim().set_orientation(bad), -1) << bad;
    EXPECT_EQ(sim().hold_load(INF), -1);
    EXPECT_EQ(sim().hold_load(-INF), -1);
    expect_model_frame(capture(), 1500.0, 180);
}

TEST_F(SimulatedAmplifier, ReleasedLoadAndResetReturnToTheProgramAndTheUnturnedProbe) {
    const auto load_over_a_period = [&] {
        EXPECT_EQ(sim().advance_clock(probe_model::LOAD_PERIOD_S + 1.0), 0);
        return applied_axial(read(MEGSV86SIM_BUFFER_FRAMES * WIDTH));
    };
    start(10.0);
    ASSERT_EQ(sim().hold_load(1200.0), 0);
    ASSERT_EQ(sim().hold_load(NAN_VALUE), 0);
    std::vector<double> axial = load_over_a_period();
    EXPECT_LT(*std::min_element(axial.begin(), axial.end()), 5.0);
    EXPECT_GT(*std::max_element(axial.begin(), axial.end()), 2395.0);

    ASSERT_EQ(sim().set_orientation(90), 0);
    ASSERT_EQ(sim().hold_load(1200.0), 0);
    sim().reset();
    start(10.0);
    axial = load_over_a_period();
    EXPECT_LT(*std::min_element(axial.begin(), axial.end()), 5.0);
    EXPECT_GT(*std::max_element(axial.begin(), axial.end()), 2395.0);
    ASSERT_EQ(api.GSV86setFrequency(PORT, CAPTURE_RATE_HZ), 0);
    ASSERT_EQ(sim().hold_load(1200.0), 0);
    expect_model_frame(capture(), 1200.0, 0);
}

TEST_F(SimulatedAmplifier, ControlsActFromTheNextFrameOn) {
    start(10.0);
    ASSERT_EQ(sim().hold_load(0.0), 0);
    ASSERT_EQ(sim().advance_clock(1.0), 0); // ten frames due, not yet fetched
    ASSERT_EQ(sim().hold_load(2000.0), 0);
    ASSERT_EQ(sim().advance_clock(1.0), 0);
    const std::vector<double> axial = applied_axial(read(100 * WIDTH));
    ASSERT_EQ(axial.size(), 20u);
    for (std::size_t f = 0; f < axial.size(); ++f)
        EXPECT_NEAR(axial[f], f < 10 ? 0.0 : 2000.0, 5.0) << "frame " << f;
}

// The display shows the gauges unzeroed; judged with the default classes (small-strain limits 30, 50,
// 100, 200; percent limits 3, 5, 10, 20), the offsets' bending puts plane A in class 5 at no load and
// at the highest level and in class 10 between, while plane B stays in class 10.
TEST_F(SimulatedAmplifier, LiveSignalShowsTheLoadProgramInSeveralClasses) {
    const std::vector<AlignmentClass> small{
        {"Class 3", 30.0, {}}, {"Class 5", 50.0, {}}, {"Class 10", 100.0, {}}, {"Class 20", 200.0, {}}};
    const std::vector<AlignmentClass> big{
        {"Class 3", 3.0, {}}, {"Class 5", 5.0, {}}, {"Class 10", 10.0, {}}, {"Class 20", 20.0, {}}};
    const OutOfClassEntry out{"out of class", {}};
    constexpr double RATE_HZ = 50.0;
    start(RATE_HZ);
    ASSERT_EQ(sim().advance_clock(probe_model::LOAD_PERIOD_S + 1.0), 0);
    const ReadResult r = read(MEGSV86SIM_BUFFER_FRAMES * WIDTH);
    ASSERT_GE(r.valsread / WIDTH, static_cast<int>(probe_model::LOAD_PERIOD_S * RATE_HZ));

    std::array<std::map<std::string, int>, 2> frames_in_class;
    double phi_difference = 0.0;
    for (int f = 0; f < r.valsread / WIDTH; ++f) {
        const double* v = &r.values[static_cast<std::size_t>(f * WIDTH)];
        const BendingResult planes[2] = {axial_bending(v[0], v[1], v[2], v[3]),
                                         axial_bending(v[4], v[5], v[6], v[7])};
        for (std::size_t p = 0; p < 2; ++p) {
            const BendingResult& b = planes[p];
            const double measure = alignment_measure(b.eps_ax, b.eps_b_mag, b.percent_bending);
            ++frames_in_class[p][classify_alignment(measure, b.eps_ax, small, big, out).name];
        }
        phi_difference = std::max(
            phi_difference, std::fabs(std::remainder(planes[0].phi - planes[1].phi, 2 * std::numbers::pi)));
    }
    const std::vector<double> axial = applied_axial(r);
    EXPECT_LT(*std::min_element(axial.begin(), axial.end()), 5.0);
    EXPECT_GT(*std::max_element(axial.begin(), axial.end()), 2395.0);
    // Classes shown for a while, not for a few frames on a ramp or by noise at a limit.
    const auto shown = [&](std::size_t plane) {
        std::set<std::string> names;
        for (const auto& [name, frames] : frames_in_class[plane])
            if (frames >= static_cast<int>(5.0 * RATE_HZ))
                names.insert(name);
        return names;
    };
    EXPECT_EQ(shown(0), (std::set<std::string>{"Class 5", "Class 10"}));
    EXPECT_EQ(shown(1), (std::set<std::string>{"Class 10"}));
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
    EXPECT_EQ(dll_error_text(api, PORT), shown_library_text(invalid_utf8, "lost contact"));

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
