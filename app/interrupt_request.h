#pragma once
// Console interrupt: the signal handler only records the request; the GUI thread acts on it.
//
// Ways the console ends the program and what each one does:
// - Ctrl+C (SIGINT) and, on Windows, Ctrl+Break: recorded; the heartbeat turns the request into a quit.
// - Windows only, closing the console window, logoff and shutdown: recorded as well, and the handler
//   then waits (at most END_OF_SESSION_WAIT) until the GUI thread reports that cleanup has finished,
//   because the system ends the process as soon as the handler returns.

#include <chrono>

/// How long a console close, logoff or shutdown waits for cleanup before the system may end the
/// process. The system allows a console about five seconds after a close.
inline constexpr std::chrono::milliseconds END_OF_SESSION_WAIT{3000};

/// Keeps an interrupt from ending the process from now on, without installing the handler yet: on POSIX
/// SIGINT is held pending (blocked in this thread and the threads it starts) until
/// install_interrupt_handler; on Windows the handler is installed at once. Called once the amplifier is
/// transmitting, so that an early interrupt can still stop and release it. (A thread started earlier,
/// by an amplifier library that had one, would still meet SIGINT's default action; the simulated
/// library starts none.)
void defer_interrupts();

/// Installs the handler that records an interrupt request: for SIGINT, and on Windows also for the
/// console's Ctrl+C, Ctrl+Break, close, logoff and shutdown, every time they come. An interrupt held
/// back by defer_interrupts is recorded before this returns. Installing twice does no harm.
void install_interrupt_handler();

/// True once an interrupt has been recorded. Safe to poll from the GUI thread.
[[nodiscard]] bool interrupt_requested();

/// Called on the GUI thread when the amplifier has been stopped and released at the end of the program:
/// a console close waiting for that may now let the system end the process.
void report_cleanup_finished();

/// What a console close, logoff or shutdown does: records the request, then waits until
/// report_cleanup_finished has been called, at most `bound`. True when cleanup finished in time.
bool record_end_of_session(std::chrono::milliseconds bound);

/// Ends the program as an interrupt before the handler existed would have ended it: on POSIX by SIGINT at
/// its default action (this does not return); on Windows it returns the status that the system's own
/// console interrupt handling gives (STATUS_CONTROL_C_EXIT), for the program to exit with.
[[nodiscard]] int end_as_interrupted();

/// Forgets a recorded request and a reported cleanup. The program never does; a test that raises
/// several interrupts in one process does, to see each of them recorded.
void forget_interrupt_request();

#ifdef _WIN32
/// The console control handler as the system calls it, on a thread of its own: for tests to drive
/// with events the console can't be made to send.
int __stdcall console_control_handler(unsigned long event);
#endif
