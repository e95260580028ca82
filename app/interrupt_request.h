#pragma once
// Console interrupt: the signal handler only records the request; the GUI thread acts on it.

/// Installs the handler that records an interrupt request: for SIGINT, and on Windows also for the
/// console's Ctrl+C and Ctrl+Break, every time they come.
void install_interrupt_handler();

/// True once an interrupt has been recorded. Safe to poll from the GUI thread.
[[nodiscard]] bool interrupt_requested();

/// Forgets a recorded request. The program never does; a test that raises several interrupts in one
/// process does, to see each of them recorded.
void forget_interrupt_request();
