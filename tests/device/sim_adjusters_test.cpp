// The simulated machine's alignment fixture: its adjusters, in-process and by control file lines,
// move the frame's bending as its load train answers them.

#include "amplifier_control.h"
#include "probe_model.h"
#include "sim_library.h"
#include "temp_dir.h"

#include <QtGlobal>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <limits>
#include <numbers>
#include <string>

namespace {
namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr int PORT = 3;
constexpr double PI = std::numbers::pi;
// Half a second at 4800 Hz: each channel's mean scatters by 0.04 around the model.
constexpr double RATE_HZ = 4800.0;
constexpr double CAPTURE_S = 0.5;
constexpr double MEAN_TOLERANCE = 0.25;

void open(const SimLibrary& sim) {
    ASSERT_EQ(sim.api().GSV86actExt(PORT), 0);
    ASSERT_EQ(sim.api().GSV86setFrequency(PORT, RATE_HZ), 0);
    ASSERT_EQ(sim.api().GSV86startTX(PORT), 0);
}

FrameStats capture(const SimLibrary& sim) {
    (void)read_frame_stats(sim.api(), PORT);
    EXPECT_EQ(sim.advance_clock(CAPTURE_S), 0);
    return read_frame_stats(sim.api(), PORT);
}

void expect_model_capture(const SimLibrary& sim, double axial, int orientation_deg,
                          const load_train::Adjusters& moved) {
    const FrameStats s = capture(sim);
    ASSERT_GT(s.frames, 1000);
    const auto expected = probe_model::frame_gauges(axial, orientation_deg, false, moved);
    for (std::size_t c = 0; c < expected.size(); ++c)
        EXPECT_NEAR(s.mean[c], expected[c], MEAN_TOLERANCE) << "channel " << c + 1;
}

// The frame's bending (machine coordinates) of a capture at orientation 0 less the probe's own, which
// the test knows; zero offsets taken off.
std::array<load_train::Vector, 2> frame_bending_seen(const FrameStats& s, double axial) {
    std::array<load_train::Vector, 2> seen{};
    for (std::size_t p = 0; p < 2; ++p) {
        const double* m = &s.mean[p * 4];
        const probe_model::Bending probe = probe_model::probe_bending(probe_model::PLANES[p], axial);
        seen[p] = {
            (m[0] - m[2]) / 2.0 -
                (probe_model::PLANES[p].offsets[0] - probe_model::PLANES[p].offsets[2]) / 2.0 - probe.x,
            (m[1] - m[3]) / 2.0 -
                (probe_model::PLANES[p].offsets[1] - probe_model::PLANES[p].offsets[3]) / 2.0 - probe.y};
    }
    return seen;
}

class SimAdjusters : public ::testing::Test {
protected:
    static SimLibrary& sim() {
        static SimLibrary loaded = SimLibrary::load(SIM_LIBRARY_FILE);
        return loaded;
    }
    void SetUp() override { sim().reset(); }
    void TearDown() override { sim().reset(); }
};

TEST_F(SimAdjusters, MovesAddUpAndTurnWithTheProbe) {
    open(sim());
    ASSERT_EQ(sim().hold_load(1600.0), 0);
    ASSERT_EQ(sim().adjust(MEGSV86SIM_CONCENTRICITY, 0.1, 30.0), 0);
    ASSERT_EQ(sim().adjust(MEGSV86SIM_CONCENTRICITY, 0.05, 120.0), 0);
    ASSERT_EQ(sim().adjust(MEGSV86SIM_ANGULARITY, -0.02, 200.0), 0); // 0.02° toward 20°
    load_train::Adjusters moved;
    moved.concentricity_mm = {0.1 * std::cos(PI / 6) + 0.05 * std::cos(2 * PI / 3),
                              0.1 * std::sin(PI / 6) + 0.05 * std::sin(2 * PI / 3)};
    moved.angularity_deg = {0.02 * std::cos(PI / 9), 0.02 * std::sin(PI / 9)};
    expect_model_capture(sim(), 1600.0, 0, moved);
    ASSERT_EQ(sim().set_orientation(90), 0);
    expect_model_capture(sim(), 1600.0, 90, moved);
    // A reset brings back the machine as found.
    sim().reset();
    open(sim());
    ASSERT_EQ(sim().hold_load(1600.0), 0);
    expect_model_capture(sim(), 1600.0, 0, {});
}

// The misalignment as found is an offset and a tilt of the upper grip: the adjusters moved to undo
// both straighten the frame at every load. The tilt turns about the pivot above the grip face, so the
// concentricity must also take back the face's swing.
TEST_F(SimAdjusters, UndoingTheFoundMisalignmentStraightensTheFrame) {
    const load_train::Adjusters found = probe_model::found_misalignment();
    const double tilt_x = -found.angularity_deg.x;
    const double tilt_y = -found.angularity_deg.y;
    const double rad = PI / 180.0;
    const double shift_x = -found.concentricity_mm.x + load_train::PIVOT_HEIGHT_MM * tilt_x * rad;
    const double shift_y = -found.concentricity_mm.y + load_train::PIVOT_HEIGHT_MM * tilt_y * rad;
    open(sim());
    ASSERT_EQ(
        sim().adjust(MEGSV86SIM_ANGULARITY, std::hypot(tilt_x, tilt_y), std::atan2(tilt_y, tilt_x) / rad), 0);
    ASSERT_EQ(sim().adjust(MEGSV86SIM_CONCENTRICITY, std::hypot(shift_x, shift_y),
                           std::atan2(shift_y, shift_x) / rad),
              0);
    for (const double axial : {800.0, 1600.0, 2400.0}) {
        ASSERT_EQ(sim().hold_load(axial), 0);
        for (const load_train::Vector& b : frame_bending_seen(capture(sim()), axial)) {
            EXPECT_NEAR(b.x, 0.0, MEAN_TOLERANCE) << axial;
            EXPECT_NEAR(b.y, 0.0, MEAN_TOLERANCE) << axial;
        }
    }
    // As found, a lab would fail it: several percent in both planes.
    EXPECT_GT(std::hypot(found.concentricity_mm.x, found.concentricity_mm.y), 0.1);
    EXPECT_GT(std::hypot(found.angularity_deg.x, found.angularity_deg.y), 0.05);
}

TEST_F(SimAdjusters, BadMovesAreRefusedAndChangeNothing) {
    constexpr double NAN_VALUE = std::numeric_limits<double>::quiet_NaN();
    constexpr double INF = std::numeric_limits<double>::infinity();
    open(sim());
    ASSERT_EQ(sim().hold_load(2000.0), 0);
    EXPECT_EQ(sim().adjust(2, 0.1, 0.0), -1);
    EXPECT_EQ(sim().adjust(-1, 0.1, 0.0), -1);
    EXPECT_EQ(sim().adjust(MEGSV86SIM_CONCENTRICITY, NAN_VALUE, 0.0), -1);
    EXPECT_EQ(sim().adjust(MEGSV86SIM_ANGULARITY, 0.1, INF), -1);
    expect_model_capture(sim(), 2000.0, 0, {});
}

// A whole program run: the control file's adjust lines, summed per adjuster, and followed while the
// program runs.
class SimAdjusterLines : public ::testing::Test {
protected:
    SimLibrary load_with(const std::string& control_text) {
        std::ofstream(control_file(), std::ios::binary) << control_text;
        modified_ = fs::last_write_time(control_file());
        const fs::path copy = dir_.path() / ("libMEGSV86sim_adjust" + std::to_string(copies_++) + ".so");
        fs::copy_file(SIM_LIBRARY_FILE, copy);
        qputenv("MEGSV86SIM_FAULTS", QByteArray::fromStdString(control_file().string()));
        SimLibrary sim = SimLibrary::load(copy);
        (void)sim.api().GSV86getFrequency(1); // first call: the file is read now
        qunsetenv("MEGSV86SIM_FAULTS");
        return sim;
    }

    void rewrite(const std::string& control_text) {
        std::ofstream(control_file(), std::ios::binary) << control_text;
        modified_ += 10s;
        fs::last_write_time(control_file(), modified_);
    }

    [[nodiscard]] fs::path control_file() const { return dir_.path() / "control.txt"; }

    TempDir dir_;
    int copies_ = 0;
    fs::file_time_type modified_;
};

TEST_F(SimAdjusterLines, AreSummedAndFollowed) {
    const SimLibrary sim = load_with("load 1600\n"
                                     "adjust concentricity 0.1 toward 0\n"
                                     "adjust concentricity 0.1 toward 90\n"
                                     "adjust angularity 0.05 toward 180\n");
    open(sim);
    load_train::Adjusters moved;
    moved.concentricity_mm = {0.1, 0.1};
    moved.angularity_deg = {-0.05, 0.0};
    expect_model_capture(sim, 1600.0, 0, moved);

    // The file holds every move since the machine was found: a new line adds one more. An adjuster
    // without a line keeps where it stands.
    rewrite("load 1600\nadjust concentricity 0.1 toward 0\nadjust concentricity 0.1 toward 90\n"
            "adjust concentricity -0.1 toward 90\n");
    ASSERT_EQ(sim.advance_clock(1.1), 0);
    (void)read_frame_stats(sim.api(), PORT); // the library looks at the file here
    moved.concentricity_mm = {0.1, 0.0};
    expect_model_capture(sim, 1600.0, 0, moved);
}

TEST_F(SimAdjusterLines, MalformedLineMakesActivationFailWithTheReason) {
    struct Case {
        std::string text;
        std::string problem;
    };
    const Case cases[] = {
        {"adjust tilt 0.1 toward 0\n", "line 1: unknown adjuster 'tilt' (concentricity or angularity)"},
        {"adjust angularity 0.1 to 0\n", "line 1: adjust needs 'toward' and a direction after the amount"},
        {"adjust angularity 0.1\n", "line 1: adjust needs 'toward' and a direction after the amount"},
        {"adjust concentricity x toward 0\n", "line 1: amount 'x' is not a number"},
        {"adjust concentricity 0.1 toward nan\n", "line 1: adjust needs a finite amount and direction"},
        {"adjust concentricity 0.1 toward 0 mm\n", "line 1: too many values"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const SimLibrary sim = load_with(c.text);
        EXPECT_LT(sim.api().GSV86actExt(PORT), 0);
        EXPECT_EQ(dll_error_text(sim.api(), PORT),
                  "MEGSV86sim control file " + control_file().string() + ", " + c.problem);
    }
}

} // namespace
