// Every amplifier entry point the program relies on, made to fail in a whole program run through the
// simulated library's control file, at each place the program calls it: start-up, the refresh tick
// and shutdown. Also a misbehaving library: overlong, unterminated or undecodable error texts and
// non-finite data rates.
#include "program_run.h"
#include "shown_library_text.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <string>
#include <thread>

namespace {
using namespace std::chrono_literals;

const std::filesystem::path BUILT_PROGRAM{ALIGNMENT_VIEW_EXE};
// Generous: the sanitized build starts slowly.
constexpr auto START_TIMEOUT = 30s;
constexpr auto END_TIMEOUT = 20s;

const std::string CONNECTING = "Connecting to MEGSV86 on COM3 ...\n";
const std::string RANGE_LINE = "Allowed data rate range according to device: 1.000 .. 4800.000 Hz\n";
const std::string SHUTDOWN_LINES = "Cleaned up. Done.\nCleaned up. Done.\n";
const std::string TEXT_256(256, 'A');
const std::string HEX_256 = [] {
    std::string hex = "hex:";
    for (int i = 0; i < 256; ++i)
        hex += "41";
    return hex;
}();

struct Case {
    const char* name;
    std::string directives; ///< control file of the simulated library
    std::string out;        ///< expected standard output (before the shutdown lines when the run goes on)
    std::string err;        ///< expected standard error, for runs that end at start-up
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

std::string case_name(const testing::TestParamInfo<Case>& info) {
    return info.param.name;
}

class ProgramFault : public testing::TestWithParam<Case> {
protected:
    ProgramRun start(const std::string& directives) {
        std::ofstream(dir_.path() / "sim_control.txt") << directives;
        return ProgramRun(BUILT_PROGRAM, dir_.path(),
                          {{"MEGSV86SIM_FAULTS", (dir_.path() / "sim_control.txt").string()}});
    }

    // Interrupts a program that runs its window, and returns how it ended.
    ProgramEnd interrupt_running(ProgramRun& run, std::chrono::milliseconds live_for = 500ms) {
        EXPECT_TRUE(run.wait_for_interrupt_handler(START_TIMEOUT)) << run.output_so_far();
        std::this_thread::sleep_for(live_for);
        run.send(SIGINT);
        auto end = run.wait(END_TIMEOUT);
        if (!end) {
            ADD_FAILURE() << "the program did not end after the interrupt";
            return {};
        }
        return *end;
    }

    TempDir dir_;
};

// A checked call that fails at start-up ends it: its message on standard error, status 1, no window,
// and nothing printed after the failing step.
class StartUpFault : public ProgramFault {};

TEST_P(StartUpFault, EndsStartUpWithTheMessageAndStatus1) {
    ProgramRun run = start(GetParam().directives);
    const auto end = run.wait(START_TIMEOUT);
    ASSERT_TRUE(end) << "start-up did not end";
    EXPECT_TRUE(end->exited) << "killed by signal " << end->signal;
    EXPECT_EQ(end->exit_status, 1);
    EXPECT_EQ(end->out, GetParam().out);
    EXPECT_EQ(end->err, GetParam().err);
}

INSTANTIATE_TEST_SUITE_P(
    CheckedCalls, StartUpFault,
    testing::Values(Case{"actExt", "fail GSV86actExt 1 -1 COM3 is busy\n", CONNECTING,
                         "GSV86actExt failed (rc=-1): COM3 is busy\n"},
                    Case{"getDataRateRange", "fail GSV86getDataRateRange 1 -2 no range known\n", CONNECTING,
                         "GSV86getDataRateRange failed (rc=-2): no range known\n"},
                    Case{"setFrequency", "fail GSV86setFrequency 1 -3 rate refused\n",
                         CONNECTING + RANGE_LINE, "GSV86setFrequency failed (rc=-3): rate refused\n"},
                    Case{"startTX", "fail GSV86startTX 1 -2147483648 transmission refused\n",
                         CONNECTING + RANGE_LINE,
                         "GSV86startTX failed (rc=-2147483648): transmission refused\n"},
                    // A NaN rate range leaves the request unclamped; the device then refuses it.
                    Case{"nanRange", "range nan nan\n",
                         CONNECTING + "Allowed data rate range according to device: nan .. nan Hz\n",
                         "GSV86setFrequency failed (rc=-1): Data rate 50 Hz outside nan .. nan Hz\n"}),
    case_name);

INSTANTIATE_TEST_SUITE_P(
    GarbageErrorText, StartUpFault,
    testing::Values(
        // The text fetch reports a failure (ignored) and gives an empty text: the message ends after
        // the code, with no colon.
        Case{"errorTextFetchFails", "fail GSV86actExt 1 -1 busy\nfail GSV86getLastErrorText 1 -9\n",
             CONNECTING, "GSV86actExt failed (rc=-1)\n"},
        // The fetch's result is ignored: what it wrote is shown even though it reported a failure.
        Case{"errorTextFetchFailsWithText",
             "fail GSV86actExt 1 -1 busy\nfail GSV86getLastErrorText 1 -9 stale\n", CONNECTING,
             "GSV86actExt failed (rc=-1): stale\n"},
        // All 256 bytes of the buffer, no NUL: every byte shown, nothing read beyond.
        Case{"unterminated256Bytes", "fail GSV86actExt 1 -1 " + HEX_256 + "\n", CONNECTING,
             "GSV86actExt failed (rc=-1): " + TEXT_256 + "\n"},
        Case{"longerThanTheBuffer", "fail GSV86actExt 1 -1 " + HEX_256 + "424242\n", CONNECTING,
             "GSV86actExt failed (rc=-1): " + TEXT_256 + "\n"},
        Case{"undecodableBytes", "fail GSV86actExt 1 -1 hex:ff41c3e282ac80\n", CONNECTING,
             "GSV86actExt failed (rc=-1): " +
                 shown_library_text("\xff"
                                    "A\xc3\xe2\x82\xac\x80",
                                    "A\u20ac") +
                 "\n"}),
    case_name);

// A call whose result the program ignores fails, or a data rate comes back as garbage: the program
// goes on as if nothing happened, runs its window and shuts down normally on an interrupt.
class IgnoredFault : public ProgramFault {};

TEST_P(IgnoredFault, ProgramGoesOnAndShutsDownCleanly) {
    SKIP_WITHOUT_INTERRUPTS();
    ProgramRun run = start(GetParam().directives);
    const ProgramEnd end = interrupt_running(run);
    EXPECT_TRUE(end.exited) << "killed by signal " << end.signal;
    EXPECT_EQ(end.exit_status, 0);
    EXPECT_EQ(end.out, GetParam().out + SHUTDOWN_LINES);
}

INSTANTIATE_TEST_SUITE_P(
    IgnoredCalls, IgnoredFault,
    testing::Values(
        Case{"stopTX", "fail GSV86stopTX 1 -1 not transmitting\n", good_start_lines, ""},
        Case{"setModeAfilterAuto", "fail GSV86setModeAfilterAuto 1 -1 no filter\n", good_start_lines, ""},
        Case{"clearDeviceBuf", "fail GSV86clearDeviceBuf 1 -1 buffer stuck\n", good_start_lines, ""},
        Case{"clearDLLbuffer", "fail GSV86clearDLLbuffer 1 -1 buffer stuck\n", good_start_lines, ""},
        Case{"getLastErrorText", "fail GSV86getLastErrorText 1 -1 x\n", good_start_lines, ""},
        Case{"stopTXAtShutdownOnly", "fail GSV86stopTX 2 -1 not transmitting\n", good_start_lines, ""}),
    case_name);

INSTANTIATE_TEST_SUITE_P(
    GarbageDataRate, IgnoredFault,
    testing::Values(
        Case{"negative", "fail GSV86getFrequency 1 -1\n",
             CONNECTING + RANGE_LINE + "Actual device frequency: -1 Hz\nTransmission started.\n", ""},
        Case{"nan", "fail GSV86getFrequency 1 nan\n",
             CONNECTING + RANGE_LINE + "Actual device frequency: nan Hz\nTransmission started.\n", ""},
        Case{"negativeNan", "fail GSV86getFrequency 1 -nan\n",
             CONNECTING + RANGE_LINE + "Actual device frequency: nan Hz\nTransmission started.\n", ""},
        Case{"infinite", "fail GSV86getFrequency 1 -inf\n",
             CONNECTING + RANGE_LINE + "Actual device frequency: -inf Hz\nTransmission started.\n", ""}),
    case_name);

// Release fails at shutdown: a note for each failing release, and still a clean exit. The window's
// close releases first (call 1), the end of the event loop second (call 2).
class ReleaseFault : public ProgramFault {};

TEST_P(ReleaseFault, IsNotedAndTheExitStaysClean) {
    SKIP_WITHOUT_INTERRUPTS();
    ProgramRun run = start(GetParam().directives);
    const ProgramEnd end = interrupt_running(run);
    EXPECT_TRUE(end.exited) << "killed by signal " << end.signal;
    EXPECT_EQ(end.exit_status, 0);
    EXPECT_EQ(end.out, good_start_lines + GetParam().out);
}

INSTANTIATE_TEST_SUITE_P(
    Shutdown, ReleaseFault,
    testing::Values(
        Case{"inCloseEventAndCleanup", "fail GSV86release 1 -5 cable unplugged\n",
             "Note: release reported: GSV86release failed (rc=-5): cable unplugged\nCleaned up. Done.\n"
             "Note: release reported: GSV86release failed (rc=-5): cable unplugged\nCleaned up. Done.\n",
             ""},
        Case{"inCleanupOnly", "fail GSV86release 2 -6 already released\n",
             "Cleaned up. Done.\n"
             "Note: release reported: GSV86release failed (rc=-6): already released\nCleaned up. Done.\n",
             ""},
        Case{"withoutErrorText", "fail GSV86release 1 -1 gone\nfail GSV86getLastErrorText 1 -1\n",
             "Note: release reported: GSV86release failed (rc=-1)\nCleaned up. Done.\n"
             "Note: release reported: GSV86release failed (rc=-1)\nCleaned up. Done.\n",
             ""},
        Case{"unterminated256Bytes", "fail GSV86release 2 -1 " + HEX_256 + "\n",
             "Cleaned up. Done.\nNote: release reported: GSV86release failed (rc=-1): " + TEXT_256 +
                 "\nCleaned up. Done.\n",
             ""}),
    case_name);

// A read failure in the refresh tick opens the error box (modal, invisible headless); the program
// must still answer an interrupt with its normal shutdown instead of waiting for the box.
TEST_F(ProgramFault, InterruptWhileTheUpdateErrorBoxIsOpenShutsDownCleanly) {
    SKIP_WITHOUT_INTERRUPTS();
    ProgramRun run = start("read -1 0\n");
    const ProgramEnd end = interrupt_running(run, 1000ms);
    EXPECT_TRUE(end.exited) << "killed by signal " << end.signal;
    EXPECT_EQ(end.exit_status, 0);
    EXPECT_EQ(end.out, good_start_lines + SHUTDOWN_LINES);
}
} // namespace
