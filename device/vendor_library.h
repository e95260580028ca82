#pragma once
// Locating, loading and binding the amplifier library. Loaded once at start-up, before any window
// exists; the library stays loaded for the rest of the run.

#include "gsv86_api.h"

#include <QLibrary>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

/// The amplifier library could not be located, loaded or bound; the message is what the operator sees.
class VendorLibraryError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// The loaded amplifier library and its table of entry points.
/// Owned by the program entry; never unloaded, so the table stays valid until the process ends.
class VendorLibrary {
public:
    /// Loads `dll_name` from `resource_dir` by its absolute path (never through a search path) and
    /// resolves the entry points by name. On Windows the library's own folder is searched for the
    /// DLLs it depends on, the working directory is not, and the folder is added to those searched by
    /// later loads by bare name (see dll_search.h). `main_file` (resource directory joined with the
    /// program's own file name) names the place in the "not found" message; on Windows a second line
    /// says where the library goes and how to start on the simulated amplifier instead. Throws
    /// VendorLibraryError.
    [[nodiscard]] static std::unique_ptr<VendorLibrary> load(const std::filesystem::path& resource_dir,
                                                             const std::string& dll_name,
                                                             const std::filesystem::path& main_file);

    /// The bound entry points, every one of them set.
    [[nodiscard]] const Gsv86Api& api() const { return api_; }

    /// The absolute path the library was loaded from.
    [[nodiscard]] const std::filesystem::path& path() const { return path_; }

    VendorLibrary(const VendorLibrary&) = delete;
    VendorLibrary& operator=(const VendorLibrary&) = delete;

#ifdef _WIN32
    using Handle = void*; // the HMODULE; never freed
#else
    using Handle = QLibrary; // destroying a QLibrary leaves the library loaded
#endif

private:
    explicit VendorLibrary(std::filesystem::path path);

    std::filesystem::path path_;
    Handle library_{};
    Gsv86Api api_;
};

/// True when `name` is a plain file name: not empty, not "." or "..", no directory separator of any
/// platform, no drive or stream colon, no NUL.
[[nodiscard]] bool is_bare_file_name(const std::string& name);
