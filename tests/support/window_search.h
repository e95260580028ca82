#pragma once
// Windows only: finding a process's top-level windows, for tests that watch what a program shows.

#include <windows.h>

/// A visible top-level window of the process `pid`, of the window class `window_class` when one is
/// given (a message box is "#32770"); nullptr when it has none.
[[nodiscard]] HWND visible_window_of(DWORD pid, const wchar_t* window_class = nullptr);
