#pragma once
// Running the GUI event loop from a test, as the program's loop would run it.

#include <functional>

/// Runs the event loop for `ms` milliseconds: timers fire, posted events and paints are delivered,
/// and modal boxes opened meanwhile run their own loops inside it. GUI thread.
void run_events_for(int ms);

/// Runs the event loop until `done()` holds or `timeout_ms` milliseconds have passed; returns `done()`.
/// GUI thread.
[[nodiscard]] bool run_events_until(const std::function<bool()>& done, int timeout_ms = 5000);

/// Delivers the events waiting now and those their delivery posts in turn, round by round, until a
/// round finds nothing to deliver: the layout, scene updates and repaints that a change leaves behind
/// have then run to their end. Gives up after 100 rounds (a widget that keeps asking for work).
/// GUI thread.
void run_pending_events();
