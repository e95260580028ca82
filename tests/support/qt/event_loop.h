#pragma once
// Running the GUI event loop from a test, as the program's loop would run it.

#include <functional>

/// Runs the event loop for `ms` milliseconds: timers fire, posted events and paints are delivered,
/// and modal boxes opened meanwhile run their own loops inside it. GUI thread.
void run_events_for(int ms);

/// Runs the event loop until `done()` holds or `timeout_ms` milliseconds have passed; returns `done()`.
/// GUI thread.
[[nodiscard]] bool run_events_until(const std::function<bool()>& done, int timeout_ms = 5000);
