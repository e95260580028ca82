// The whole program as a process on the simulated amplifier library: start-up lines, interrupt and
// shutdown, and a missing amplifier library, as an operator sees them on the console.
#include "file_bytes.h"
#include "program_run.h"
#include "temp_dir.h"
#include "utf8_path.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

namespace {
namespace fs = std::filesystem;
using namespace std::chrono_literals;

const fs::path BUILT_PROGRAM{ALIGNMENT_VIEW_EXE};
const fs::path SIM_LIBRARY{SIM_LIBRARY_FILE};
const fs::path SIM_CONFIG{SIM_CONFIG_FILE}; // the built configuration that names the simulated library

// `text` with the whole line that starts with `key` (after blanks) replaced by `line`.
std::string with_line(std::string text, const std::string& key, const std::string& line) {
    const std::size_t at = text.find(key);
    if (at == std::string::npos)
        return text;
    const std::size_t begin = text.rfind('\n', at) + 1;
    return text.replace(begin, text.find('\n', at) - begin, line);
}

// Standard error of a start-up that finds no library `dll_name` in `resources`: on Windows followed
// by the line that says where to copy it (this folder has no configuration for the simulated one).
std::string library_not_found(const std::string& dll_name, const fs::path& resources) {
    std::string text =
        "'" + dll_name + "' was not found in " + utf8(resources / BUILT_PROGRAM.filename()) + "\n";
#ifdef _WIN32
    text += "Copy the amplifier library " + dll_name + " (and any DLLs that come with it) into the folder " +
            utf8(resources) + ".\n";
#endif
    return text;
}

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
    SKIP_WITHOUT_INTERRUPTS();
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

#ifndef _WIN32
// The line of /proc/<pid>/status that starts with `key`, without the key; empty when there is none.
std::string status_field(pid_t pid, const std::string& key) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind(key, 0) == 0)
            return line.substr(key.size());
    }
    return {};
}

// True when SIGINT is in the signal mask `key` ("SigBlk:", "SigCgt:") of the main thread.
bool sigint_in(pid_t pid, const std::string& key) {
    const std::string mask = status_field(pid, key);
    return !mask.empty() && ((std::stoull(mask, nullptr, 16) >> (SIGINT - 1)) & 1) != 0;
}

// True when the main thread holds SIGINT back (blocked): after the amplifier's start, before the
// handler is installed.
bool holds_sigint_back(pid_t pid) {
    return sigint_in(pid, "SigBlk:");
}

// An interrupt after "Transmission started." and before the handler exists. The program is stopped
// (SIGSTOP) at a moment when it holds SIGINT back, interrupted, and let go on: it stops and releases
// the amplifier, shows no window and ends as killed by SIGINT, as an early interrupt always ended it.
TEST_F(ProgramProcess, InterruptBeforeTheHandlerButAfterTheAmplifierStartedReleasesIt) {
    for (int attempt = 1; attempt <= 10; ++attempt) {
        TempDir dir;
        ProgramRun run(BUILT_PROGRAM, dir.path());
        const auto deadline = std::chrono::steady_clock::now() + 15s;
        while (!run.ended() && !holds_sigint_back(run.pid()) && !sigint_in(run.pid(), "SigCgt:") &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(200us);
        if (run.ended())
            break;
        if (!holds_sigint_back(run.pid()))
            continue; // missed the moment, or an interrupt there would still end the program at once
        run.send(SIGSTOP);
        for (int i = 0; i < 1000 && status_field(run.pid(), "State:").find("stopped") == std::string::npos;
             ++i)
            std::this_thread::sleep_for(1ms);
        const bool in_time = holds_sigint_back(run.pid());
        if (in_time)
            run.send(SIGINT);
        run.send(SIGCONT);
        if (!in_time)
            continue; // the handler came first; try again
        const ProgramEnd end = finish(run);
        EXPECT_FALSE(end.exited) << "status " << end.exit_status;
        EXPECT_EQ(end.signal, SIGINT);
        EXPECT_EQ(end.out, good_start_lines + "Cleaned up. Done.\n");
        return;
    }
    FAIL() << "the program was never caught between the amplifier's start and the handler";
}
#endif

// Faults of the amplifier library at start-up, in the refresh tick and at shutdown are in the fault
// tables (tests/faults/program_fault_test.cpp).

TEST_F(ProgramProcess, MissingAmplifierLibraryEndsStartUp) {
    // A copy of the program whose external configuration names a library that isn't there.
    const fs::path root = dir_.path() / "bin";
    fs::create_directories(root / "resources");
    fs::copy_file(BUILT_PROGRAM, root / BUILT_PROGRAM.filename());
    dir_.write("bin/alignment_config.yaml",
               with_line(file_bytes(SIM_CONFIG), "dll_name:", "  dll_name: absent.so"));

    ProgramRun run(root / BUILT_PROGRAM.filename(), dir_.path());
    const ProgramEnd end = finish(run);
    EXPECT_EQ(end.exit_status, 1);
    EXPECT_EQ(end.out, "");
    EXPECT_EQ(end.err, library_not_found("absent.so", root / "resources"));
}

// A program folder whose name has letters beyond ASCII, one of them outside every Western code page
// (Windows gives argument zero in the ANSI code page, which can't hold it): the configuration beside
// the program and the library in its resources are found, and texts with such letters or the en dash
// reach the console as UTF-8.
class ProgramFolder : public ProgramProcess {
protected:
    void SetUp() override {
        fs::create_directories(folder / "resources");
        fs::copy_file(BUILT_PROGRAM, program);
        fs::copy_file(SIM_LIBRARY, folder / "resources" / SIM_LIBRARY.filename());
    }
    void configure(const std::string& key, const std::string& line) const {
        std::ofstream(folder / "alignment_config.yaml", std::ios::binary)
            << with_line(file_bytes(SIM_CONFIG), key, line);
    }

    const fs::path folder = dir_.path() / u8"Prüfstand" / u8"Ausrichtung Ω";
    const fs::path program = folder / BUILT_PROGRAM.filename();
};

TEST_F(ProgramFolder, FindsItsConfigurationAndLibraryAndPrintsTheFrequencyNoteInUtf8) {
    configure("sample_frequency:", "  sample_frequency: 5000");
    ProgramRun run(program, dir_.path());
    ASSERT_TRUE(run.wait_for_output("Transmission started.\n", 30s)) << run.output_so_far();
    EXPECT_EQ(run.output_so_far(), "Connecting to MEGSV86 on COM3 ...\n"
                                   "Allowed data rate range according to device: 1.000 .. 4800.000 Hz\n"
                                   "Requested frequency 5000.0 Hz invalid \xE2\x80\x93 use instead 4800 Hz.\n"
                                   "Actual device frequency: 4800 Hz\n"
                                   "Transmission started.\n");
    if (!ProgramRun::can_interrupt())
        return; // the run is ended by force; a clean end is shown where interrupts reach
    ASSERT_TRUE(run.wait_for_interrupt_handler(15s));
    run.send(SIGINT);
    const ProgramEnd end = finish(run);
    EXPECT_EQ(end.exit_status, 0);
    EXPECT_NE(end.out.find("Cleaned up. Done.\nCleaned up. Done.\n"), std::string::npos) << end.out;
}

TEST_F(ProgramFolder, NamesItselfInUtf8WhenTheLibraryIsMissing) {
    configure("dll_name:", "  dll_name: absent.dll");
    ProgramRun run(program, dir_.path());
    const ProgramEnd end = finish(run);
    EXPECT_EQ(end.exit_status, 1);
    EXPECT_EQ(end.err, library_not_found("absent.dll", folder / "resources"));
}
} // namespace
