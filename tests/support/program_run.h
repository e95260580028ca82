#pragma once
// The built program as a child process: started in a directory of its own, with its output captured
// in files, and its end observed exactly (exit status, or the interrupt that killed it).
// POSIX: headless (offscreen), with SIGINT at its default action whatever the test runner inherited.
// Windows: on the display the runner has, sharing the runner's console, so that an interrupt is the
// console's Ctrl+C.

#ifndef _WIN32
#include <sys/types.h>
#endif

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

/// How a finished run ended.
struct ProgramEnd {
    bool exited = false;  ///< ended by returning from main or exit()
    int exit_status = -1; ///< when exited
    int signal = 0;       ///< when killed by a signal (Windows: SIGINT for the console interrupt's end)
    std::string out;      ///< standard output
    std::string err;      ///< standard error
};

class ProgramRun {
public:
    /// Starts `program` with working directory `dir` (which also receives the captured output), in the
    /// test's environment plus (POSIX) QT_QPA_PLATFORM=offscreen and `extra_env`, with argument zero
    /// `argv0` (the program's path when empty). Throws std::runtime_error when the process can't be
    /// started.
    ProgramRun(const std::filesystem::path& program, const std::filesystem::path& dir,
               const std::map<std::string, std::string>& extra_env = {}, const std::string& argv0 = {});
    /// Whether `send(SIGINT)` can reach a program here. Always on POSIX; on Windows only when the runner
    /// has a console for its children to share.
    [[nodiscard]] static bool can_interrupt();

    /// Kills a process still running (SIGKILL) and reaps it.
    ~ProgramRun();
    ProgramRun(const ProgramRun&) = delete;
    ProgramRun& operator=(const ProgramRun&) = delete;

#ifdef _WIN32
    using ProcessId = unsigned long;
#else
    using ProcessId = pid_t;
#endif
    [[nodiscard]] ProcessId pid() const {
        return pid_;
    }
    /// Sends `signal`; on Windows only SIGINT, as the console's Ctrl+C.
    void send(int signal) const;

    /// Standard output so far.
    [[nodiscard]] std::string output_so_far() const;
    /// Waits until standard output holds `text`; false when the process ends first or time is up.
    [[nodiscard]] bool wait_for_output(const std::string& text, std::chrono::milliseconds timeout);
    /// Waits until the process handles the interrupt itself (POSIX: read from /proc; Windows: its window,
    /// built after the handler, is visible); false when it ends first or time is up.
    [[nodiscard]] bool wait_for_interrupt_handler(std::chrono::milliseconds timeout);
    /// Whether the process has ended (reaps it if so).
    [[nodiscard]] bool ended();
    /// Waits for the end; nothing when the process is still running after `timeout` (it is then
    /// left running for the caller to decide; the destructor kills it).
    [[nodiscard]] std::optional<ProgramEnd> wait(std::chrono::milliseconds timeout);

private:
    // The platform's part (program_run_posix.cpp, program_run_windows.cpp); the rest is shared.
    [[nodiscard]] bool poll_end();
    [[nodiscard]] bool handles_interrupts() const;
    void describe_end(ProgramEnd& end) const;
    [[nodiscard]] static std::string captured_text(const std::filesystem::path& file);

    std::filesystem::path dir_;
#ifdef _WIN32
    void* process_ = nullptr; // process handle
    ProcessId pid_ = 0;
#else
    ProcessId pid_ = -1;
#endif
    bool reaped_ = false;
    int wait_status_ = 0;
};

/// Skips the calling test, saying why, where no interrupt can reach the program (see can_interrupt).
#define SKIP_WITHOUT_INTERRUPTS()                                                                            \
    if (!ProgramRun::can_interrupt())                                                                        \
    GTEST_SKIP() << "no console is shared with the program here, so no interrupt can reach it"

/// The built program's console text of a good start on the simulated amplifier.
inline const std::string good_start_lines =
    "Connecting to MEGSV86 on COM3 ...\n"
    "Allowed data rate range according to device: 1.000 .. 4800.000 Hz\n"
    "Actual device frequency: 50 Hz\n"
    "Transmission started.\n";
