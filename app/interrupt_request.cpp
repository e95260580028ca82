#include "interrupt_request.h"

#include <atomic>
#include <csignal>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#else
#include <pthread.h>
#endif

namespace {
// Written by the signal or console handler, read by the heartbeat timer on the GUI thread. A signal
// handler may only touch lock-free atomics.
std::atomic<bool> g_interrupt_requested{false};
// Written by the GUI thread after cleanup, read by a console close waiting on the system's thread.
std::atomic<bool> g_cleanup_finished{false};
static_assert(std::atomic<bool>::is_always_lock_free);

constexpr auto CLEANUP_POLL = std::chrono::milliseconds(10);

extern "C" void record_interrupt(int) {
#ifdef _WIN32
    // The Windows C runtime puts SIGINT back to its default action before it calls a handler; without
    // this the next interrupt would end the program without stopping and releasing the amplifier.
    std::signal(SIGINT, record_interrupt);
#endif
    g_interrupt_requested.store(true);
}

#ifndef _WIN32
void set_sigint_blocked(bool blocked) {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    pthread_sigmask(blocked ? SIG_BLOCK : SIG_UNBLOCK, &set, nullptr);
}
#endif
} // namespace

#ifdef _WIN32
// Runs on a thread that the system starts for each event. Returning TRUE ends the handling there, so
// the runtime's default (ending the process at once) never runs for Ctrl+C and Ctrl+Break. After a
// close, logoff or shutdown the system ends the process when the handler returns, whatever it returns:
// the handler holds it until the GUI thread has stopped and released the amplifier.
int __stdcall console_control_handler(unsigned long event) {
    switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
        g_interrupt_requested.store(true);
        return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
        (void)record_end_of_session(END_OF_SESSION_WAIT);
        return TRUE;
    default:
        return FALSE;
    }
}
#endif

void defer_interrupts() {
#ifdef _WIN32
    install_interrupt_handler();
#else
    set_sigint_blocked(true);
#endif
}

void install_interrupt_handler() {
    std::signal(SIGINT, record_interrupt);
#ifdef _WIN32
    // Added once: after the C runtime's own handler, so it is asked first.
    static const bool added = SetConsoleCtrlHandler(console_control_handler, TRUE) != 0;
    (void)added;
#else
    // A SIGINT held back since defer_interrupts is delivered to the handler before this returns.
    set_sigint_blocked(false);
#endif
}

bool interrupt_requested() {
    return g_interrupt_requested.load();
}

void report_cleanup_finished() {
    g_cleanup_finished.store(true);
}

bool record_end_of_session(std::chrono::milliseconds bound) {
    g_interrupt_requested.store(true);
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (!g_cleanup_finished.load()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(CLEANUP_POLL);
    }
    return true;
}

int end_as_interrupted() {
#ifdef _WIN32
    return static_cast<int>(STATUS_CONTROL_C_EXIT);
#else
    std::signal(SIGINT, SIG_DFL);
    set_sigint_blocked(false);
    std::raise(SIGINT);
    return 128 + SIGINT; // what a shell reports for it, should the signal ever be ignored
#endif
}

void forget_interrupt_request() {
    g_interrupt_requested.store(false);
    g_cleanup_finished.store(false);
}
