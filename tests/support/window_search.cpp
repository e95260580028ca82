/*
 * Enumerates top-level windows and keeps the first one that passes the process, visibility and
 * class checks. The search state reaches the callback as a pointer to a local, which works because
 * EnumWindows returns only after the last callback.
 */
#include "window_search.h"

#include <string>

HWND visible_window_of(DWORD pid, const wchar_t* window_class) {
    struct Search {
        DWORD pid;
        const wchar_t* window_class;
        HWND found;
    } search{pid, window_class, nullptr};
    EnumWindows(
        [](HWND window, LPARAM param) -> BOOL {
            auto* s = reinterpret_cast<Search*>(param);
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            if (owner != s->pid || !IsWindowVisible(window))
                return TRUE;
            if (s->window_class != nullptr) {
                // Names longer than 63 characters arrive cut and so don't match.
                wchar_t found_class[64] = {};
                GetClassNameW(window, found_class, 64);
                if (std::wstring(found_class) != s->window_class)
                    return TRUE;
            }
            s->found = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}
