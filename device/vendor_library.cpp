#include "vendor_library.h"

#include <fmt/format.h>

#include <QFile>
#include <QString>

#include <system_error>
#include <utility>

namespace {

// Paths in messages are shown as UTF-8 whatever the platform's native encoding.
std::string display(const std::filesystem::path& p) {
    const std::u8string text = p.u8string();
    return {text.begin(), text.end()};
}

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

QString to_qstring(const std::filesystem::path& p) {
#ifdef _WIN32
    return QString::fromStdWString(p.wstring());
#else
    return QFile::decodeName(p.c_str());
#endif
}

template <typename Fn>
void resolve(QLibrary& library, const std::filesystem::path& path, const char* name, Fn*& slot) {
    const QFunctionPointer fn = library.resolve(name);
    if (fn == nullptr)
        throw VendorLibraryError(
            fmt::format("The amplifier library {} lacks the entry point {}", display(path), name));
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

VendorLibrary::VendorLibrary(std::filesystem::path path)
    : path_(std::move(path)), library_(to_qstring(path_)) {}

std::unique_ptr<VendorLibrary> VendorLibrary::load(const std::filesystem::path& resource_dir,
                                                   const std::string& dll_name,
                                                   const std::filesystem::path& main_file) {
    if (!is_bare_file_name(dll_name))
        throw VendorLibraryError(fmt::format(
            "dll_name '{}' is not a bare file name; give the file name of the amplifier library kept in {}",
            printable(dll_name), display(resource_dir)));

    std::error_code ec;
    const std::filesystem::path path =
        std::filesystem::absolute(resource_dir / dll_name, ec).lexically_normal();
    if (ec)
        throw VendorLibraryError(fmt::format("'{}' was not found in {}", dll_name, display(main_file)));
    const std::filesystem::file_status status = std::filesystem::status(path, ec);
    if (!std::filesystem::exists(status) || std::filesystem::is_directory(status))
        throw VendorLibraryError(fmt::format("'{}' was not found in {}", dll_name, display(main_file)));
    // A FIFO or device node could block the loader; only a plain file is handed to it.
    if (!std::filesystem::is_regular_file(status))
        throw VendorLibraryError(
            fmt::format("Could not load the amplifier library {}: not a regular file", display(path)));

    std::unique_ptr<VendorLibrary> lib(new VendorLibrary(path));
    if (!lib->library_.load())
        throw VendorLibraryError(fmt::format("Could not load the amplifier library {}: {}", display(path),
                                             lib->library_.errorString().toStdString()));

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
