/*
 * Follows a child process by polling: each wait loops over poll_end() against a steady-clock
 * deadline and sleeps one POLL_PERIOD between rounds. Text is read afresh from the capture files
 * in dir_, so no reader thread or pipe is needed. poll_end(), handles_interrupts(), describe_end()
 * and captured_text() supply the platform's part.
 */
#include "program_run.h"

#include <thread>

// What does not depend on the platform: reading the captured output and waiting, by polling, for
// output, for the interrupt handler and for the end.

namespace {
constexpr auto POLL_PERIOD = std::chrono::milliseconds(5);
} // namespace

std::string ProgramRun::output_so_far() const {
    return captured_text(dir_ / "stdout.txt");
}

bool ProgramRun::ended() {
    return poll_end();
}

bool ProgramRun::wait_for_output(const std::string& text, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        if (output_so_far().find(text) != std::string::npos)
            return true;
        // The process can write the text between the read above and its end, so the file's final
        // content decides.
        if (poll_end())
            return output_so_far().find(text) != std::string::npos;
        std::this_thread::sleep_for(POLL_PERIOD);
    }
    return false;
}

bool ProgramRun::wait_for_interrupt_handler(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline && !poll_end()) {
        if (handles_interrupts())
            return true;
        std::this_thread::sleep_for(POLL_PERIOD);
    }
    return false;
}

std::optional<ProgramEnd> ProgramRun::wait(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // The end is polled before the deadline is checked, so a zero timeout still reports a process
    // that has already ended.
    while (!poll_end()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return std::nullopt;
        std::this_thread::sleep_for(POLL_PERIOD);
    }
    ProgramEnd end;
    describe_end(end);
    end.out = captured_text(dir_ / "stdout.txt");
    end.err = captured_text(dir_ / "stderr.txt");
    return end;
}
