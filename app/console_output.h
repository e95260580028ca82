#pragma once
// The console the program writes its lines to. The lines are UTF-8 ("–" in the frequency note, "°",
// paths with any letters); a Windows console shows bytes in its output code page, so that is set to
// UTF-8 for the run and put back when the program ends. Elsewhere consoles take UTF-8 as it is.

/// Makes the console show the program's UTF-8 lines as written. Call once, first thing in main.
/// Without a console (output to a file or pipe) nothing changes and nothing fails.
void prepare_console_output();
