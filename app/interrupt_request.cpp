#include "interrupt_request.h"

#include <csignal>

namespace {
// The one piece of global state: written by the signal handler, read by the heartbeat timer.
volatile std::sig_atomic_t g_interrupt_requested = 0;

extern "C" void record_interrupt(int) {
    g_interrupt_requested = 1;
}
} // namespace

void install_interrupt_handler() {
    std::signal(SIGINT, record_interrupt);
}

bool interrupt_requested() {
    return g_interrupt_requested != 0;
}
