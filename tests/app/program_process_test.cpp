// The whole program as a process on the simulated amplifier library: start-up lines, interrupt,
// shutdown notes and start-up failures, as an operator sees them on the console.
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

const fs::path built_program{ALIGNMENT_VIEW_EXE};

class ProgramProcess : public testing::Test {
protected:
    // The simulated library follows these directives for the run (its own control file).
    std::map<std::string, std::string> control_file(const std::string& directives) const {
        dir_.write("sim_control.txt", directives);
        return {{"MEGSV86SIM_FAULTS", (dir_.path() / "sim_control.txt").string()}};
    }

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
    ProgramRun run(built_program, dir_.path());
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

TEST_F(ProgramProcess, ReleaseFailuresAreNotedAndTheExitStaysClean) {
    ProgramRun run(built_program, dir_.path(), control_file("fail GSV86release 1 -5 cable unplugged\n"));
    ASSERT_TRUE(run.wait_for_interrupt_handler(15s)) << run.output_so_far();
    run.send(SIGINT);
    const ProgramEnd end = finish(run);
    EXPECT_EQ(end.exit_status, 0);
    const std::string note = "Note: release reported: GSV86release failed (rc=-5): cable unplugged\n";
    EXPECT_EQ(end.out, good_start_lines + note + "Cleaned up. Done.\n" + note + "Cleaned up. Done.\n");
}

TEST_F(ProgramProcess, AmplifierThatCannotBeActivatedEndsStartUp) {
    ProgramRun run(built_program, dir_.path(), control_file("fail GSV86actExt 1 -1 COM3 is busy\n"));
    const ProgramEnd end = finish(run);
    EXPECT_EQ(end.exit_status, 1);
    EXPECT_EQ(end.out, "Connecting to MEGSV86 on COM3 ...\n");
    EXPECT_EQ(end.err, "GSV86actExt failed (rc=-1): COM3 is busy\n");
}

TEST_F(ProgramProcess, MissingAmplifierLibraryEndsStartUp) {
    // A copy of the program whose external configuration names a library that isn't there.
    const fs::path root = dir_.path() / "bin";
    fs::create_directories(root / "resources");
    fs::copy_file(built_program, root / built_program.filename());
    std::ifstream default_config(built_program.parent_path() / "resources" / "alignment_config.yaml");
    std::string text((std::istreambuf_iterator<char>(default_config)), std::istreambuf_iterator<char>());
    const std::string dll_line = "dll_name: libMEGSV86sim.so";
    ASSERT_NE(text.find(dll_line), std::string::npos);
    text.replace(text.find(dll_line), dll_line.size(), "dll_name: absent.so");
    dir_.write("bin/alignment_config.yaml", text);

    ProgramRun run(root / built_program.filename(), dir_.path());
    const ProgramEnd end = finish(run);
    EXPECT_EQ(end.exit_status, 1);
    EXPECT_EQ(end.out, "");
    EXPECT_EQ(end.err,
              "'absent.so' was not found in " + (root / "resources" / "alignment_view").string() + "\n");
}
} // namespace
