#pragma once
// The program from start-up to shutdown, shared by the executable and the start-up benchmark.

#include <functional>

class BendingView;

/// Runs the program: settings, amplifier library, amplifier start, application, window, event loop.
/// Returns the exit status: the event loop's result, or 1 when start-up fails (message on stderr, and
/// on Windows in a box when nobody reads the console). An interrupt that comes after the amplifier's
/// start and before the window stops and releases the amplifier, then ends the program as an interrupt
/// during start-up always did: killed by SIGINT (Windows: returns STATUS_CONTROL_C_EXIT).
/// `on_window_shown` is called once the window is shown, for measurement; the program passes none.
[[nodiscard]] int run_program(int argc, char** argv,
                              const std::function<void(BendingView&)>& on_window_shown = {});
