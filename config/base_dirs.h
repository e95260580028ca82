#pragma once
// Where the program looks for its files: beside the executable first, then in its resource directory.

#include <filesystem>

struct BaseDirs {
    std::filesystem::path executable_dir; ///< directory of the running program, absolute, links resolved
    std::filesystem::path resource_dir;   ///< default configuration and amplifier library
};

/// The directories of the program started as `argv0` (element zero of the argument vector). When
/// argv0 is null, empty or a bare name found through PATH, the platform's own record of the running
/// executable is used instead, since the working directory says nothing about where it lies. On
/// Windows that record (the wide module file name) is always used: argv0 is in the ANSI code page.
[[nodiscard]] BaseDirs get_base_dirs(const char* argv0);

/// The program's own file name as started (`argv0`'s last part; on Windows the module's file name),
/// "alignment_view" when there is none.
[[nodiscard]] std::filesystem::path program_file_name(const char* argv0);
