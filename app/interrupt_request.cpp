#include "interrupt_request.h"

#include <csignal>

#ifdef _WIN32
#include <windows.h>
#endif

namespace {
// The one piece of global state: written by the signal or console handler, read by the heartbeat timer.
volatile std::sig_atomic_t g_interrupt_requested = 0;

extern "C" void record_interrupt(int) {
#ifdef _WIN32
    // The Windows C runtime puts SIGINT back to its default action before it calls a handler; without
    // this the next interrupt would end the program without stopping and releasing the amplifier.
    std::signal(SIGINT, record_interrupt);
#endif
    g_interrupt_requested = 1;
}

#ifdef _WIN32
// Ctrl+C and Ctrl+Break in the console. Runs on a thread of its own that the system starts; it only
// records the request. Returning TRUE ends the handling there, so the runtime's default (ending the
// process) never runs.
BOOL WINAPI record_console_interrupt(DWORD event) {
    if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) {
        g_interrupt_requested = 1;
        return TRUE;
    }
    return FALSE;
}
#endif
} // namespace

void install_interrupt_handler() {
    std::signal(SIGINT, record_interrupt);
#ifdef _WIN32
    SetConsoleCtrlHandler(record_console_interrupt, TRUE);
#endif
}

bool interrupt_requested() {
    return g_interrupt_requested != 0;
}

void forget_interrupt_request() {
    g_interrupt_requested = 0;
}
