#include "vendor_library.h"

#include "dll_search.h"
#include "path_text.h"

#include <fmt/format.h>

#include <QString>

#ifdef _WIN32
#include "library_load_error.h"

#include <windows.h>
#endif

#include <system_error>
#include <utility>

namespace {

// A configured name shown back to the operator, control bytes (a NUL too) made visible.
std::string printable(const std::string& name) {
    std::string text;
    for (const char c : name) {
        if (static_cast<unsigned char>(c) < 0x20)
            text += fmt::format("\\x{:02x}", static_cast<unsigned char>(c));
        else
            text += c;
    }
    return text;
}

#ifdef _WIN32
// What to do about a missing library, on the line after the "not found" line: where it goes, and how
// to start on the simulated amplifier when the program's folder has that configuration (as the
// package has).
std::string not_found_hint(const std::filesystem::path& resource_dir, const std::string& dll_name,
                           const std::filesystem::path& main_file) {
    std::string hint =
        fmt::format("Copy the amplifier library {} (and any DLLs that come with it) into the folder {}",
                    dll_name, path_text(resource_dir));
    const std::filesystem::path simulated =
        std::filesystem::path("simulated amplifier") / "alignment_config.yaml";
    std::error_code ec;
    if (std::filesystem::is_regular_file(resource_dir.parent_path() / simulated, ec))
        hint += fmt::format(", or, to try the program without the amplifier, copy \"{}\" beside {}",
                            path_text(simulated), path_text(main_file.filename()));
    return hint + '.';
}
#else
QString to_qstring(const std::filesystem::path& p) {
    return QString::fromStdString(path_text(p));
}
#endif

template <typename Fn>
void resolve(VendorLibrary::Handle& library, const std::filesystem::path& path, const char* name, Fn*& slot) {
#ifdef _WIN32
    // FARPROC through the generic function pointer type, which converts to any other without warning.
    const auto fn = reinterpret_cast<void (*)()>(GetProcAddress(static_cast<HMODULE>(library), name));
#else
    const QFunctionPointer fn = library.resolve(name);
#endif
    if (fn == nullptr)
        throw VendorLibraryError(
            fmt::format("The amplifier library {} lacks the entry point {}", path_text(path), name));
    slot = reinterpret_cast<Fn*>(fn);
}

} // namespace

bool is_bare_file_name(const std::string& name) {
    if (name.empty() || name == "." || name == "..")
        return false;
    // Both separators and the colon of a drive ("C:lib.dll") or stream, whatever the build platform,
    // so a configuration never reaches outside the resource directory.
    return name.find_first_of(std::string_view("/\\:\0", 4)) == std::string::npos;
}

#ifdef _WIN32
VendorLibrary::VendorLibrary(std::filesystem::path path) : path_(std::move(path)) {}
#else
VendorLibrary::VendorLibrary(std::filesystem::path path)
    : path_(std::move(path)), library_(to_qstring(path_)) {}
#endif

std::unique_ptr<VendorLibrary> VendorLibrary::load(const std::filesystem::path& resource_dir,
                                                   const std::string& dll_name,
                                                   const std::filesystem::path& main_file) {
    if (!is_bare_file_name(dll_name))
        throw VendorLibraryError(fmt::format(
            "dll_name '{}' is not a bare file name; give the file name of the amplifier library kept in {}",
            printable(dll_name), path_text(resource_dir)));

    std::error_code ec;
    const std::filesystem::path path =
        std::filesystem::absolute(resource_dir / dll_name, ec).lexically_normal();
    const auto not_found = [&] {
        std::string message = fmt::format("'{}' was not found in {}", dll_name, path_text(main_file));
#ifdef _WIN32
        message +=
            '\n' + not_found_hint(path.empty() ? resource_dir : path.parent_path(), dll_name, main_file);
#endif
        return VendorLibraryError(message);
    };
    if (ec)
        throw not_found();
    const std::filesystem::file_status status = std::filesystem::status(path, ec);
    if (!std::filesystem::exists(status) || std::filesystem::is_directory(status))
        throw not_found();
    // A FIFO or device node could block the loader; only a plain file is handed to it.
    if (!std::filesystem::is_regular_file(status))
        throw VendorLibraryError(
            fmt::format("Could not load the amplifier library {}: not a regular file", path_text(path)));

    std::unique_ptr<VendorLibrary> lib(new VendorLibrary(path));
#ifdef _WIN32
    // By its wide path, with the library's own folder searched for the DLLs it needs in turn (then the
    // program's folder and the system's), never the working directory. No error box from the system.
    // The DLLs it loads by bare name later on are looked for in its folder too, once the process's
    // search is restricted (restrict_dll_search).
    (void)add_dll_search_directory(path.parent_path());
    const UINT previous_mode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    lib->library_ = LoadLibraryExW(path.c_str(), nullptr,
                                   LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
    const DWORD load_error = GetLastError();
    SetErrorMode(previous_mode);
    if (lib->library_ == nullptr)
        throw VendorLibraryError(fmt::format("Could not load the amplifier library {}: {}", path_text(path),
                                             library_load_error_text(load_error, path)));
#else
    if (!lib->library_.load())
        throw VendorLibraryError(fmt::format("Could not load the amplifier library {}: {}", path_text(path),
                                             lib->library_.errorString().toStdString()));
#endif

    Gsv86Api& api = lib->api_;
    resolve(lib->library_, path, "GSV86actExt", api.GSV86actExt);
    resolve(lib->library_, path, "GSV86startTX", api.GSV86startTX);
    resolve(lib->library_, path, "GSV86stopTX", api.GSV86stopTX);
    resolve(lib->library_, path, "GSV86setFrequency", api.GSV86setFrequency);
    resolve(lib->library_, path, "GSV86getDataRateRange", api.GSV86getDataRateRange);
    resolve(lib->library_, path, "GSV86getFrequency", api.GSV86getFrequency);
    resolve(lib->library_, path, "GSV86setModeAfilterAuto", api.GSV86setModeAfilterAuto);
    resolve(lib->library_, path, "GSV86clearDeviceBuf", api.GSV86clearDeviceBuf);
    resolve(lib->library_, path, "GSV86clearDLLbuffer", api.GSV86clearDLLbuffer);
    resolve(lib->library_, path, "GSV86read", api.GSV86read);
    resolve(lib->library_, path, "GSV86readMultiple", api.GSV86readMultiple);
    resolve(lib->library_, path, "GSV86release", api.GSV86release);
    resolve(lib->library_, path, "GSV86getLastErrorText", api.GSV86getLastErrorText);
    return lib;
}
