#pragma once
// Where a start-up failure's message goes: standard error always; on Windows also a message box when
// nobody would read the console, as after a double click in Explorer, where the console that opened
// with the program closes with it.

#include <string>

/// Writes `text` (the complete message, line breaks included) to standard error; on Windows then also
/// shows it in a message box and waits for it to be dismissed when failure_box_wanted() holds.
void report_start_up_failure(const std::string& text);

#ifdef _WIN32
/// True when the program is the only process on its console (no cmd.exe or PowerShell keeps it open
/// after the program ends) and standard error is that console itself. Redirected to a file or a
/// pipe, the message is already where someone reads it, and a box would only hold up the caller.
[[nodiscard]] bool failure_box_wanted();
#endif
