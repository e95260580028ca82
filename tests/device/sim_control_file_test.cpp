// The simulated library's control file, as a whole program run would use it. Each test loads its own
// copy of the library, which reads the file named by MEGSV86SIM_FAULTS at its first call and follows
// its orientation and load lines while it runs.

#include "amplifier_control.h"
#include "probe_model.h"
#include "shown_library_text.h"
#include "sim_library.h"
#include "temp_dir.h"

#include <QtGlobal>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <vector>

namespace {
namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr int PORT = 3;

// Open and transmitting at `rate_hz`.
void open(const SimLibrary& sim, double rate_hz) {
    ASSERT_EQ(sim.api().GSV86actExt(PORT), 0);
    ASSERT_EQ(sim.api().GSV86setFrequency(PORT, rate_hz), 0);
    ASSERT_EQ(sim.api().GSV86startTX(PORT), 0);
}

// Frames of the next `seconds` of the library's clock: whatever was buffered before is dropped.
FrameStats capture(const SimLibrary& sim, double seconds) {
    (void)read_frame_stats(sim.api(), PORT);
    EXPECT_EQ(sim.advance_clock(seconds), 0);
    return read_frame_stats(sim.api(), PORT);
}

// Half a second at 4800 Hz: each channel's mean scatters by 0.04 around the model.
void expect_model_capture(const SimLibrary& sim, double axial, int orientation_deg, bool inverted = false) {
    const FrameStats s = capture(sim, 0.5);
    ASSERT_GT(s.frames, 1000);
    const auto expected = probe_model::frame_gauges(axial, orientation_deg, inverted);
    for (std::size_t c = 0; c < expected.size(); ++c)
        EXPECT_NEAR(s.mean[c], expected[c], 0.25)
            << "channel " << c + 1 << " at " << axial << ", " << orientation_deg << " deg";
}

class SimControlFile : public ::testing::Test {
protected:
    // A fresh copy of the library whose first call sees `control_text` as its control file.
    SimLibrary load_with(const std::string& control_text) {
        const fs::path file = control_file();
        std::ofstream(file, std::ios::binary) << control_text;
        modified_ = fs::last_write_time(file);
        // The loader takes a path it has loaded before for the library already there: a new name each time.
        const fs::path copy = dir_.path() / ("libMEGSV86sim_copy" + std::to_string(copies_++) + ".so");
        fs::copy_file(SIM_LIBRARY_FILE, copy);
        qputenv("MEGSV86SIM_FAULTS", QByteArray::fromStdString(file.string()));
        SimLibrary sim = SimLibrary::load(copy);
        (void)sim.api().GSV86getFrequency(1); // first call: the file is read now
        qunsetenv("MEGSV86SIM_FAULTS");
        return sim;
    }

    // Writes the control file anew, stamped well after its last version whatever the file system's
    // time resolution.
    void rewrite(const std::string& control_text) {
        std::ofstream(control_file(), std::ios::binary) << control_text;
        modified_ += 10s;
        fs::last_write_time(control_file(), modified_);
    }

    [[nodiscard]] fs::path control_file() const { return dir_.path() / "faults.txt"; }

    TempDir dir_;
    int copies_ = 0;
    fs::file_time_type modified_;
};

TEST_F(SimControlFile, DirectivesReachTheEntryPoints) {
    const SimLibrary sim =
        load_with("# faults for one run\r\n"
                  "range 300 2.5\r\n"
                  "\n"
                  "fail GSV86release 2 -7 hex:ff4c6f7374\n"
                  "fail GSV86startTX 3 -4 device lost, check the cable\n"
                  "read 1 24 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24\n"
                  "read -1 0\n"
                  "frame 1 2 3 4 5 6 7 8\n");
    const Gsv86Api& api = sim.api();
    ASSERT_EQ(api.GSV86actExt(3), 0);
    double highest = 0.0, lowest = 0.0;
    ASSERT_EQ(api.GSV86getDataRateRange(3, &highest, &lowest), 0);
    EXPECT_EQ(highest, 300.0);
    EXPECT_EQ(lowest, 2.5);

    std::vector<double> values(40, 0.0);
    int valsread = 0;
    EXPECT_EQ(api.GSV86readMultiple(3, 0, values.data(), 40, &valsread, nullptr), 1);
    EXPECT_EQ(valsread, 24);
    EXPECT_EQ(values[23], 24.0);
    EXPECT_EQ(api.GSV86readMultiple(3, 0, values.data(), 40, &valsread, nullptr), -1);

    ASSERT_EQ(api.GSV86setFrequency(3, 300.0), 0);
    EXPECT_EQ(api.GSV86startTX(3), 0);
    EXPECT_EQ(api.GSV86startTX(3), 0);
    EXPECT_EQ(api.GSV86startTX(3), -4);
    EXPECT_EQ(dll_error_text(api, 3), "device lost, check the cable");

    EXPECT_EQ(api.GSV86release(3), 0);
    EXPECT_EQ(api.GSV86release(3), -7);
    EXPECT_EQ(dll_error_text(api, 3), shown_library_text("\xffLost", "Lost")); // 0xff is not UTF-8
}

TEST_F(SimControlFile, ConstantFrameReplacesTheLiveSignal) {
    const SimLibrary sim = load_with("frame 10 20 30 40 -1 -2 -3 -4.5\n");
    const Gsv86Api& api = sim.api();
    ASSERT_EQ(api.GSV86actExt(3), 0);
    ASSERT_EQ(api.GSV86setFrequency(3, 4800.0), 0);
    ASSERT_EQ(api.GSV86startTX(3), 0);
    ASSERT_EQ(sim.advance_clock(1.0), 0);
    std::vector<double> values(16, 0.0);
    int valsread = 0;
    ASSERT_GT(api.GSV86readMultiple(3, 0, values.data(), 16, &valsread, nullptr), 0);
    EXPECT_EQ(values,
              (std::vector<double>{10, 20, 30, 40, -1, -2, -3, -4.5, 10, 20, 30, 40, -1, -2, -3, -4.5}));
}

TEST_F(SimControlFile, BrokenFileMakesActivationFailWithTheReason) {
    struct Case {
        std::string text;
        std::string problem;
    };
    const Case cases[] = {
        {"range 300 1\nfail GSV86nope 1 -1\n", "line 2: unknown entry point 'GSV86nope'"},
        {"fail GSV86release 0 -1\n", "line 1: call numbers start at 1"},
        {"fail GSV86release 1 -1.5\n",
         "line 1: the result of an int entry point must be a whole number in int range"},
        {"frame 1 2 3\n", "line 1: frame value '' is not a number"},
        {"read 1 8 x\n", "line 1: value 'x' is not a number"},
        {"range 1 2 3\n", "line 1: too many values"},
        {"fail GSV86release 1 -1 hex:4\n", "line 1: hex text needs pairs of hex digits"},
        {"explode\n", "line 1: unknown directive 'explode'"},
        {"orientation 45\n", "line 1: orientation 45 is not 0, 90, 180 or 270"},
        {"orientation 90.0\n", "line 1: orientation '90.0' is not an integer"},
        {"orientation 90 180\n", "line 1: too many values"},
        {"load -inf\n", "line 1: load must be finite, or nan for the load program"},
        {"load\n", "line 1: load '' is not a number"},
        {"invert yes\n", "line 1: invert 'yes' is not on or off"},
        {"invert\n", "line 1: invert '' is not on or off"},
        {"invert on off\n", "line 1: too many values"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const SimLibrary sim = load_with(c.text);
        EXPECT_LT(sim.api().GSV86actExt(3), 0);
        EXPECT_EQ(dll_error_text(sim.api(), 3),
                  "MEGSV86sim control file " + (dir_.path() / "faults.txt").string() + ", " + c.problem);
    }
}

TEST_F(SimControlFile, MissingFileMakesActivationFail) {
    fs::copy_file(SIM_LIBRARY_FILE, dir_.path() / "libMEGSV86sim_copy.so");
    qputenv("MEGSV86SIM_FAULTS", QByteArray::fromStdString((dir_.path() / "absent.txt").string()));
    const SimLibrary sim = SimLibrary::load(dir_.path() / "libMEGSV86sim_copy.so");
    EXPECT_LT(sim.api().GSV86actExt(3), 0);
    qunsetenv("MEGSV86SIM_FAULTS");
    EXPECT_TRUE(dll_error_text(sim.api(), 3).ends_with("absent.txt, can't be opened"));
}
TEST_F(SimControlFile, OrientationAndLoadLinesSetTheProbe) {
    {
        const SimLibrary sim =
            load_with("orientation 90\norientation 180\nload 2000\n"); // the later line wins
        open(sim, 4800.0);
        expect_model_capture(sim, 2000.0, 180);
    }
    {
        const SimLibrary sim = load_with("load 500\nload nan\n");
        open(sim, 10.0);
        const FrameStats s = capture(sim, probe_model::LOAD_PERIOD_S);
        EXPECT_GT(s.sd[0], 500.0) << "a held load would scatter by the noise only";
    }
}

TEST_F(SimControlFile, ChangedFileTurnsTheProbeWithinASecond) {
    const SimLibrary sim = load_with("load 2000\nread 1 8 1 2 3 4 5 6 7 8\n");
    const Gsv86Api& api = sim.api();
    open(sim, 4800.0);
    EXPECT_EQ(read_frame_stats(api, PORT).frames, 1); // the scripted answer
    ASSERT_EQ(sim.advance_clock(1.0), 0);
    (void)read_frame_stats(api, PORT); // the library looks at the file here: unchanged

    rewrite("orientation 180\nload 1000\n"
            "read 1 8 1 2 3 4 5 6 7 8\nfail GSV86startTX 1 -5 turned\nrange 10 5\nframe 1 2 3 4 5 6 7 8\n");
    // Within a second of the last look the change is not seen yet.
    expect_model_capture(sim, 2000.0, 0);
    ASSERT_EQ(sim.advance_clock(0.6), 0);
    (void)read_frame_stats(api, PORT); // looks again
    // Only the orientation and the load: no scripted read, fault, range or frame from the changed file.
    expect_model_capture(sim, 1000.0, 180);
    EXPECT_EQ(api.GSV86stopTX(PORT), 0);
    EXPECT_EQ(api.GSV86startTX(PORT), 0);
    double highest = 0.0, lowest = 0.0;
    ASSERT_EQ(api.GSV86getDataRateRange(PORT, &highest, &lowest), 0);
    EXPECT_EQ(highest, 4800.0);
    EXPECT_EQ(lowest, 1.0);
}

TEST_F(SimControlFile, ChangedFileThatCannotBeUsedIsReportedOnceAndChangesNothing) {
    const SimLibrary sim = load_with("orientation 90\nload 1500\n");
    open(sim, 4800.0);
    const auto look_twice = [&] {
        for (int i = 0; i < 2; ++i) {
            ASSERT_EQ(sim.advance_clock(1.1), 0);
            (void)read_frame_stats(sim.api(), PORT);
        }
    };
    testing::internal::CaptureStderr();
    rewrite("orientation 45\nload 0\n");
    look_twice();
    fs::remove(control_file());
    look_twice();
    const std::string reported = testing::internal::GetCapturedStderr();
    const std::string prefix = "MEGSV86sim control file " + control_file().string() + ", ";
    const std::string suffix = "; orientation and load stay as they were\n";
    EXPECT_EQ(reported, prefix + "line 1: orientation 45 is not 0, 90, 180 or 270" + suffix + prefix +
                            "can't be opened" + suffix);
    expect_model_capture(sim, 1500.0, 90);

    // Back and usable again; a directive left out keeps its setting.
    rewrite("orientation 270\n");
    look_twice();
    expect_model_capture(sim, 1500.0, 270);
}

TEST_F(SimControlFile, InvertLinesTurnTheProbeEndOverEndAndBack) {
    const SimLibrary sim =
        load_with("invert off\ninvert on\norientation 180\nload 2000\n"); // the later line wins
    open(sim, 4800.0);
    expect_model_capture(sim, 2000.0, 180, true);

    // While the program runs: upright again, and a file without the line keeps the probe as it is.
    const auto look_twice = [&] {
        for (int i = 0; i < 2; ++i) {
            ASSERT_EQ(sim.advance_clock(1.1), 0);
            (void)read_frame_stats(sim.api(), PORT);
        }
    };
    rewrite("invert off\norientation 0\nload 2000\n");
    look_twice();
    expect_model_capture(sim, 2000.0, 0, false);
    rewrite("invert on\n");
    look_twice();
    expect_model_capture(sim, 2000.0, 0, true);
    rewrite("orientation 180\n");
    look_twice();
    expect_model_capture(sim, 2000.0, 180, true);
}
} // namespace
