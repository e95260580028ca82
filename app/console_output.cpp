#include "console_output.h"

#ifdef _WIN32
#include <windows.h>

#include <cstdlib>

namespace {
UINT g_previous_output_code_page = 0;

void restore_output_code_page() {
    if (g_previous_output_code_page != 0)
        SetConsoleOutputCP(g_previous_output_code_page);
}
} // namespace

void prepare_console_output() {
    const UINT previous = GetConsoleOutputCP(); // 0 without a console
    if (previous == 0 || previous == CP_UTF8)
        return;
    if (SetConsoleOutputCP(CP_UTF8)) {
        // The console outlives the program (cmd.exe); it gets its code page back at every exit path,
        // std::exit after a configuration failure included.
        g_previous_output_code_page = previous;
        std::atexit(restore_output_code_page);
    }
}
#else
void prepare_console_output() {}
#endif
