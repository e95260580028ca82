#pragma once
// The built program as a child process (POSIX): started headless in a directory of its own, with
// SIGINT at its default action whatever the test runner inherited, its output captured in files, and
// its end observed exactly (exit status or the signal that killed it).

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

/// How a finished run ended.
struct ProgramEnd {
    bool exited = false;  ///< ended by returning from main or exit()
    int exit_status = -1; ///< when exited
    int signal = 0;       ///< when killed by a signal
    std::string out;      ///< standard output
    std::string err;      ///< standard error
};

class ProgramRun {
public:
    /// Starts `program` with working directory `dir` (which also receives the captured output), in the
    /// test's environment plus QT_QPA_PLATFORM=offscreen and `extra_env`, with argument zero `argv0`
    /// (the program's path when empty). Throws std::runtime_error when the process can't be started.
    ProgramRun(const std::filesystem::path& program, const std::filesystem::path& dir,
               const std::map<std::string, std::string>& extra_env = {}, const std::string& argv0 = {});
    /// Kills a process still running (SIGKILL) and reaps it.
    ~ProgramRun();
    ProgramRun(const ProgramRun&) = delete;
    ProgramRun& operator=(const ProgramRun&) = delete;

    [[nodiscard]] pid_t pid() const { return pid_; }
    void send(int signal) const;

    /// Standard output so far.
    [[nodiscard]] std::string output_so_far() const;
    /// Waits until standard output holds `text`; false when the process ends first or time is up.
    [[nodiscard]] bool wait_for_output(const std::string& text, std::chrono::milliseconds timeout);
    /// Waits until the process catches SIGINT itself (read from /proc); false when it ends first or
    /// time is up.
    [[nodiscard]] bool wait_for_interrupt_handler(std::chrono::milliseconds timeout);
    /// Whether the process has ended (reaps it if so).
    [[nodiscard]] bool ended();
    /// Waits for the end; nothing when the process is still running after `timeout` (it is then
    /// left running for the caller to decide; the destructor kills it).
    [[nodiscard]] std::optional<ProgramEnd> wait(std::chrono::milliseconds timeout);

private:
    [[nodiscard]] bool poll_end();

    std::filesystem::path dir_;
    pid_t pid_ = -1;
    bool reaped_ = false;
    int wait_status_ = 0;
};

/// The built program's console text of a good start on the simulated amplifier.
inline const std::string good_start_lines =
    "Connecting to MEGSV86 on COM3 ...\n"
    "Allowed data rate range according to device: 1.000 .. 4800.000 Hz\n"
    "Actual device frequency: 50 Hz\n"
    "Transmission started.\n";
