#include "library_load_error.h"

#include <QRegularExpression>
#include <QString>

#include <windows.h>

#include <array>
#include <cstdint>
#include <fstream>
#include <optional>

namespace {

constexpr std::uint16_t MACHINE_I386 = 0x014c;
constexpr std::uint16_t MACHINE_AMD64 = 0x8664;

std::uint32_t little_endian(const unsigned char* bytes, int count) {
    std::uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i)
        value = (value << 8) | bytes[i];
    return value;
}

// The machine a Windows executable file is built for, from its PE header; nothing for any other file.
std::optional<std::uint16_t> pe_machine(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::array<unsigned char, 0x40> dos{};
    if (!file.read(reinterpret_cast<char*>(dos.data()), dos.size()) || dos[0] != 'M' || dos[1] != 'Z')
        return std::nullopt;
    std::array<unsigned char, 6> pe{};
    if (!file.seekg(little_endian(&dos[0x3c], 4)) ||
        !file.read(reinterpret_cast<char*>(pe.data()), pe.size()) || pe[0] != 'P' || pe[1] != 'E' ||
        pe[2] != 0 || pe[3] != 0)
        return std::nullopt;
    return static_cast<std::uint16_t>(little_endian(&pe[4], 2));
}

// The system's text for `code` on one line, each insert (%1, %2!s!, ...) replaced by `file_name`:
// without inserts filled in, the system leaves them in the text as they are.
QString system_text(DWORD code, const QString& file_name) {
    wchar_t* buffer = nullptr;
    const DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                            FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    QString text = length > 0 ? QString::fromWCharArray(buffer, static_cast<int>(length)) : QString();
    LocalFree(buffer);
    static const QRegularExpression insert(QStringLiteral("%[1-9][0-9]?(![^!]*!)?"));
    text.replace(insert, file_name);
    text = text.simplified();
    return text.isEmpty() ? QStringLiteral("error %1").arg(code) : text;
}

} // namespace

std::string library_load_error_text(unsigned long code, const std::filesystem::path& path) {
    switch (code) {
    case ERROR_BAD_EXE_FORMAT:
        // The same code for the library itself and for a DLL it imports: the file's header tells which.
        switch (pe_machine(path).value_or(0)) {
        case MACHINE_AMD64:
            return "a library it needs is not a 64-bit library (one of the vendor's companion DLLs)";
        case MACHINE_I386:
            return "it is not a 64-bit library but a 32-bit one; this program needs the vendor's 64-bit DLL";
        default:
            return "it is not a 64-bit library";
        }
    case ERROR_MOD_NOT_FOUND:
        // The library itself is there (it was checked before loading): what is missing is a DLL it imports.
        return "a library it needs is missing (the vendor's companion DLLs or the Visual C++ runtime)";
    case ERROR_PROC_NOT_FOUND:
        return "a library it needs lacks an entry point it uses (a companion DLL or Visual C++ runtime of "
               "another version)";
    case ERROR_DLL_INIT_FAILED:
        return "its initialisation failed (the library's start-up routine reported an error)";
    default:
        return system_text(static_cast<DWORD>(code), QString::fromStdWString(path.filename().wstring()))
            .toStdString();
    }
}
