// Holds one Wine session open for a whole test run (tests/windows/wine_session.sh.in starts it with its
// standard streams on /dev/null, before the first test).
//
// Wine starts its own processes on demand: the wineserver with the first program, services.exe and the
// devices with the first program of a session, explorer.exe (the desktop) with the first window, and
// each of them keeps the standard error of the program that started it. A test program that happened
// to start one would have its output held open long after it ended, and its test would never end.
// This program starts them all first, loads the font list once, and then keeps the desktop in use (a
// desktop whose last program ends is closed and started anew by the next one) until the session is
// ended with `wineserver -k`.
#include <windows.h>

#include <cstdio>

namespace {

int CALLBACK count_font(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM seen) {
    ++*reinterpret_cast<int*>(seen);
    return 1;
}

} // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    // The desktop window: Wine starts explorer.exe for it now, from this program.
    if (GetDesktopWindow() == nullptr)
        return 2;
    // The font list: read (and on a new prefix written to the registry) once, here.
    HDC screen = GetDC(nullptr);
    LOGFONTW all{};
    all.lfCharSet = DEFAULT_CHARSET;
    int fonts = 0;
    EnumFontFamiliesExW(screen, &all, count_font, reinterpret_cast<LPARAM>(&fonts), 0);
    ReleaseDC(nullptr, screen);
    // Ready: the file in the working directory says so, with the number of font faces seen.
    std::FILE* ready = std::fopen("desktop_ready.partial", "w");
    if (ready == nullptr)
        return 3;
    std::fprintf(ready, "%d font faces\n", fonts);
    std::fclose(ready);
    if (!MoveFileA("desktop_ready.partial", "desktop_ready"))
        return 3;
    Sleep(INFINITE);
    return 0;
}
