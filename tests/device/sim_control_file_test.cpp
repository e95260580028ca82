// The simulated library's control file, as a whole program run would use it. Each test loads its own
// copy of the library, which reads the file named by MEGSV86SIM_FAULTS at its first call.

#include "amplifier_control.h"
#include "sim_library.h"
#include "temp_dir.h"

#include <QtGlobal>

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {
namespace fs = std::filesystem;

class SimControlFile : public ::testing::Test {
protected:
    // A fresh copy of the library whose first call sees `control_text` as its control file.
    SimLibrary load_with(const std::string& control_text) {
        const fs::path file = dir_.path() / "faults.txt";
        std::ofstream(file, std::ios::binary) << control_text;
        // The loader takes a path it has loaded before for the library already there: a new name each time.
        const fs::path copy = dir_.path() / ("libMEGSV86sim_copy" + std::to_string(copies_++) + ".so");
        fs::copy_file(SIM_LIBRARY_FILE, copy);
        qputenv("MEGSV86SIM_FAULTS", QByteArray::fromStdString(file.string()));
        SimLibrary sim = SimLibrary::load(copy);
        (void)sim.api().GSV86getFrequency(1); // first call: the file is read now
        qunsetenv("MEGSV86SIM_FAULTS");
        return sim;
    }
    TempDir dir_;
    int copies_ = 0;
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
    EXPECT_EQ(dll_error_text(api, 3), "Lost"); // the 0xff byte is not UTF-8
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
} // namespace
