#pragma once
// Running the GUI event loop from a test, as the program's loop would run it.

/// Runs the event loop for `ms` milliseconds: timers fire, posted events and paints are delivered,
/// and modal boxes opened meanwhile run their own loops inside it. GUI thread.
void run_events_for(int ms);
