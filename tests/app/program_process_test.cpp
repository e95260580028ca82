// The whole program as a process on the simulated amplifier library: start-up lines, interrupt and
// shutdown, and a missing amplifier library, as an operator sees them on the console.
#include "program_run.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>

namespace {
namespace fs = std::filesystem;
using namespace std::chrono_literals;

const fs::path BUILT_PROGRAM{ALIGNMENT_VIEW_EXE};

class ProgramProcess : public testing::Test {
protected:
    static ProgramEnd finish(ProgramRun& run) {
        const std::optional<ProgramEnd> end = run.wait(15s);
        if (!end) {
            ADD_FAILURE() << "the program did not end in time";
            return {};
        }
        return *end;
    }

    TempDir dir_;
};

TEST_F(ProgramProcess, InterruptAfterAGoodStartShutsDownCleanly) {
    ProgramRun run(BUILT_PROGRAM, dir_.path());
    ASSERT_TRUE(run.wait_for_output("Transmission started.\n", 15s)) << run.output_so_far();
    ASSERT_TRUE(run.wait_for_interrupt_handler(15s));
    std::this_thread::sleep_for(1s); // running live for a while
    run.send(SIGINT);
    const ProgramEnd end = finish(run);
    EXPECT_TRUE(end.exited);
    EXPECT_EQ(end.exit_status, 0);
    // The window closes first (release, first line), then the loop's end stops and releases again.
    EXPECT_EQ(end.out, good_start_lines + "Cleaned up. Done.\nCleaned up. Done.\n");
}

// Faults of the amplifier library at start-up, in the refresh tick and at shutdown are in the fault
// tables (tests/faults/program_fault_test.cpp).

TEST_F(ProgramProcess, MissingAmplifierLibraryEndsStartUp) {
    // A copy of the program whose external configuration names a library that isn't there.
    const fs::path root = dir_.path() / "bin";
    fs::create_directories(root / "resources");
    fs::copy_file(BUILT_PROGRAM, root / BUILT_PROGRAM.filename());
    std::ifstream default_config(BUILT_PROGRAM.parent_path() / "resources" / "alignment_config.yaml");
    std::string text((std::istreambuf_iterator<char>(default_config)), std::istreambuf_iterator<char>());
    const std::string dll_line = "dll_name: libMEGSV86sim.so";
    ASSERT_NE(text.find(dll_line), std::string::npos);
    text.replace(text.find(dll_line), dll_line.size(), "dll_name: absent.so");
    dir_.write("bin/alignment_config.yaml", text);

    ProgramRun run(root / BUILT_PROGRAM.filename(), dir_.path());
    const ProgramEnd end = finish(run);
    EXPECT_EQ(end.exit_status, 1);
    EXPECT_EQ(end.out, "");
    EXPECT_EQ(end.err,
              "'absent.so' was not found in " + (root / "resources" / "alignment_view").string() + "\n");
}
} // namespace
