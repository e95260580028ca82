/*
 * Gives a path as a narrow string for code that takes no wide one. On Windows the whole path is
 * tried in the ANSI code page first; failing that, the directory is replaced by its short form and
 * joined with the unchanged file name. Elsewhere the path's own string is returned.
 */
#include "narrow_file_name.h"

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#endif

namespace fs = std::filesystem;

#ifdef _WIN32
namespace {
// `wide` in the ANSI code page, or nothing when a character has no exact counterpart there (no
// best-fit stand-ins: "Δ" must not become "D" and name another file).
std::optional<std::string> ansi(const std::wstring& wide) {
    if (wide.empty())
        return std::string();
    const int length = static_cast<int>(wide.size());
    BOOL substituted = FALSE;
    const int size = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), length, nullptr, 0,
                                         nullptr, &substituted);
    if (size <= 0 || substituted)
        return std::nullopt;
    std::string narrow(static_cast<std::size_t>(size), '\0');
    if (WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), length, narrow.data(), size, nullptr,
                            &substituted) != size ||
        substituted)
        return std::nullopt;
    return narrow;
}

std::optional<std::wstring> short_form(const fs::path& directory) {
    const std::wstring long_name = directory.wstring();
    // This size counts the terminating NUL, while the length returned on success doesn't: 5 and
    // then 4 for a four-character result. A second result of 5 or more therefore means the buffer
    // no longer suffices.
    const DWORD size = GetShortPathNameW(long_name.c_str(), nullptr, 0);
    if (size == 0)
        return std::nullopt;
    std::wstring short_name(size, L'\0');
    const DWORD written = GetShortPathNameW(long_name.c_str(), short_name.data(), size);
    if (written == 0 || written >= size)
        return std::nullopt;
    short_name.resize(written);
    return short_name;
}
} // namespace

std::optional<std::string> narrow_file_name(const fs::path& path) {
    if (auto whole = ansi(path.wstring()))
        return whole;
    // A bare file name has an empty parent, which has no short form to look up.
    const fs::path directory = path.has_parent_path() ? path.parent_path() : fs::path(L".");
    const std::optional<std::wstring> short_directory = short_form(directory);
    if (!short_directory)
        return std::nullopt;
    // The short form can still hold characters outside the code page, as on a volume that keeps no
    // short names, so it is checked too.
    const std::optional<std::string> narrow_directory = ansi(*short_directory);
    const std::optional<std::string> narrow_name = ansi(path.filename().wstring());
    if (!narrow_directory || !narrow_name)
        return std::nullopt;
    return *narrow_directory + "\\" + *narrow_name;
}
#else
std::optional<std::string> narrow_file_name(const fs::path& path) {
    return path.string();
}
#endif
