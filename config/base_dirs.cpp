#include "base_dirs.h"

#include <string>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#endif

namespace fs = std::filesystem;

namespace {

// Absolute with links resolved where the file system allows; a path that can't be resolved (the
// executable was deleted while running) is still made absolute.
[[nodiscard]] fs::path resolved(const fs::path& path) {
    std::error_code ec;
    fs::path result = fs::canonical(path, ec);
    if (!ec) {
        return result;
    }
    result = fs::weakly_canonical(fs::absolute(path, ec), ec);
    return ec ? path : result;
}

[[nodiscard]] fs::path running_executable() {
#ifdef _WIN32
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) {
            return {};
        }
        if (length < buffer.size()) {
            buffer.resize(length);
            return fs::path(buffer);
        }
        buffer.resize(buffer.size() * 2); // truncated: try again with more room
    }
#else
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : exe;
#endif
}

// Whether argument zero names the program's file. On Windows it never does well enough: it is in the
// ANSI code page, which can't hold every letter of a folder name ("C:\Prüfstand" on a system set to
// another language), so the system's wide record of the running executable is used there.
[[nodiscard]] bool usable_argv0(const char* argv0) {
#ifdef _WIN32
    (void)argv0;
    return false;
#else
    return argv0 != nullptr && *argv0 != '\0' && fs::path(argv0).has_parent_path();
#endif
}

} // namespace

BaseDirs get_base_dirs(const char* argv0) {
    fs::path program;
    if (usable_argv0(argv0)) {
        program = resolved(fs::path(argv0));
    } else {
        program = running_executable();
        if (!program.empty()) {
            program = resolved(program);
        }
    }
    std::error_code ec;
    fs::path executable_dir = program.empty() ? fs::current_path(ec) : program.parent_path();
    fs::path resource_dir = executable_dir / "resources";
    return BaseDirs{std::move(executable_dir), std::move(resource_dir)};
}

fs::path program_file_name(const char* argv0) {
    if (usable_argv0(argv0)) {
        return fs::path(argv0).filename();
    }
#ifdef _WIN32
    const fs::path program = running_executable();
    if (!program.empty()) {
        return program.filename();
    }
#else
    if (argv0 != nullptr && *argv0 != '\0') {
        return fs::path(argv0).filename();
    }
#endif
    return "alignment_view";
}
