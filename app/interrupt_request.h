#pragma once
// Console interrupt: the signal handler only records the request; the GUI thread acts on it.

/// Installs the SIGINT handler that records an interrupt request.
void install_interrupt_handler();

/// True once an interrupt has been recorded. Safe to poll from the GUI thread.
[[nodiscard]] bool interrupt_requested();
