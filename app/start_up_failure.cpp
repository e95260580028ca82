/*
 * Writes the failure to standard error, then on Windows decides from the console's state whether
 * to repeat it in a blocking message box.
 */
#include "start_up_failure.h"

#include <iostream>

#ifdef _WIN32
#include <windows.h>

namespace {
std::wstring widen(const std::string& utf8) {
    // The first call only measures; given an explicit size, the length counts no terminating null.
    const int length =
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length > 0 ? length : 0), L'\0');
    if (length > 0)
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), length);
    return wide;
}

void show_failure_box(const std::string& text) {
    std::string shown = text;
    while (!shown.empty() && shown.back() == '\n')
        shown.pop_back();
    MessageBoxW(nullptr, widen(shown).c_str(), L"Alignment view", MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
}
} // namespace

bool failure_box_wanted() {
    DWORD processes[2];
    // Two slots are enough: with more processes the call returns the needed count, which is also
    // not 1.
    if (GetConsoleProcessList(processes, 2) != 1)
        return false; // no console (0), or shared with the shell that started the program
    const HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
    DWORD mode = 0;
    // Other character devices, such as NUL, pass the file type test but have no console mode.
    return err != nullptr && err != INVALID_HANDLE_VALUE && GetFileType(err) == FILE_TYPE_CHAR &&
           GetConsoleMode(err, &mode) != 0;
}
#endif

void report_start_up_failure(const std::string& text) {
    std::cerr << text << std::flush;
#ifdef _WIN32
    if (failure_box_wanted())
        show_failure_box(text);
#endif
}
