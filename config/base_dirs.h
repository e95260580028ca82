#pragma once
// Where the program looks for its files: beside the executable first, then in its resource directory.

#include <filesystem>

struct BaseDirs {
    std::filesystem::path executable_dir; ///< directory of the running program, absolute, links resolved
    std::filesystem::path resource_dir;   ///< default configuration and amplifier library
};

/// The directories of the program started as `argv0` (element zero of the argument vector). When
/// argv0 is null, empty or a bare name found through PATH, the platform's own record of the running
/// executable is used instead, since the working directory says nothing about where it lies.
[[nodiscard]] BaseDirs get_base_dirs(const char* argv0);
