// Windows only: what the operator reads when the amplifier library is missing or fails to load, and
// the library's own error texts in the ANSI code page.
#include "amplifier_control.h"
#include "code_page_text.h"
#include "error_message.h"
#include "library_load_error.h"
#include "temp_dir.h"
#include "utf8_path.h"
#include "vendor_library.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <cwchar>
#include <filesystem>
#include <initializer_list>
#include <regex>
#include <string>

namespace {
namespace fs = std::filesystem;

// After the line the program has always printed, one that says where the library goes and, where the
// program's folder has the configuration for the simulated amplifier (as the package has), how to
// start on that instead. The folder's name has letters beyond ASCII, shown in UTF-8.
TEST(LibraryNotFoundOnWindows, NextLineSaysWhereToCopyItAndHowToStartWithoutIt) {
    struct Case {
        const char* what;
        bool simulated_configuration;
        std::string advice_after_folder;
    };
    const Case cases[] = {
        {"package with the simulated amplifier's configuration", true,
         ", or, to try the program without the amplifier, copy "
         "\"simulated amplifier\\alignment_config.yaml\" beside alignment_view.exe."},
        {"no such configuration", false, "."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const fs::path program_dir = dir.path() / u8"Prüfstand";
        const fs::path resources = program_dir / "resources";
        fs::create_directories(resources);
        if (c.simulated_configuration)
            dir.write(fs::path(u8"Prüfstand") / "simulated amplifier" / "alignment_config.yaml", "device:\n");
        EXPECT_EQ(error_message_of<VendorLibraryError>([&] {
                      return VendorLibrary::load(resources, "MEGSV86x64.dll",
                                                 resources / "alignment_view.exe");
                  }),
                  "'MEGSV86x64.dll' was not found in " + utf8(resources / "alignment_view.exe") +
                      "\nCopy the amplifier library MEGSV86x64.dll (and any DLLs that come with it) into the "
                      "folder " +
                      utf8(resources) + c.advice_after_folder);
    }
}

// Codes without words of the program's own keep the system's text, on one line, with every insert
// filled with the library's file name rather than left as a literal "%1".
TEST(LibraryLoadErrorOnWindows, OtherCodesKeepTheSystemsTextWithInsertsFilled) {
    const fs::path library = fs::path("C:\\lab\\resources") / "vendor.dll";
    const std::regex insert("%[0-9]");
    for (const DWORD code : std::initializer_list<DWORD>{ERROR_ACCESS_DENIED, ERROR_INVALID_EXE_SIGNATURE,
                                                         ERROR_EXE_MARKED_INVALID, ERROR_INVALID_ORDINAL,
                                                         ERROR_FILE_NOT_FOUND, DWORD{0x2000FFFF}}) {
        SCOPED_TRACE(code);
        wchar_t* raw = nullptr;
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                           FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, code, 0, reinterpret_cast<wchar_t*>(&raw), 0, nullptr);
        const bool system_has_text = raw != nullptr;
        const bool raw_has_insert = system_has_text && std::wcsstr(raw, L"%1") != nullptr;
        LocalFree(raw);

        const std::string text = library_load_error_text(code, library);
        EXPECT_FALSE(text.empty());
        EXPECT_FALSE(std::regex_search(text, insert)) << text;
        EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos) << text;
        if (raw_has_insert) {
            EXPECT_NE(text.find("vendor.dll"), std::string::npos) << text;
        }
        if (!system_has_text) {
            EXPECT_EQ(text, "error " + std::to_string(code));
        }
    }
}

TEST(CodePageText, ReadsBytesInTheGivenCodePage) {
    struct Case {
        unsigned code_page;
        std::string bytes;
        std::string utf8;
    };
    const Case cases[] = {
        {1252, "Ger\xe4t nicht gefunden", "Ger\xc3\xa4t nicht gefunden"},
        {1252, "\x80 5, 20 \xb0", "\xe2\x82\xac 5, 20 \xc2\xb0"},
        {1251, "\xcf\xee\xf0\xf2 COM3", "\xd0\x9f\xd0\xbe\xd1\x80\xd1\x82 COM3"},
        {932, "\x83\x7c\x81\x5b\x83\x67", "\xe3\x83\x9d\xe3\x83\xbc\xe3\x83\x88"}, // "port" in katakana
        {1252, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(utf8_from_code_page(c.bytes, c.code_page), c.utf8);
    }
    // In the UTF-8 code page, bytes that aren't UTF-8 would become replacement characters.
    EXPECT_EQ(utf8_from_code_page("Ger\xe4t", CP_UTF8), std::nullopt);
}

// The amplifier library's error texts: valid UTF-8 as it is, other text read in the ANSI code page.
// Shown with Windows-1252, the ANSI code page of Western European and American Windows (and of Wine
// under an English or German locale).
TEST(LibraryErrorTextOnWindows, TextThatIsNotUtf8IsReadInTheAnsiCodePage) {
    if (GetACP() != 1252)
        GTEST_SKIP() << "the ANSI code page is " << GetACP() << ", not 1252";
    static std::string written;
    Gsv86Api api{};
    api.GSV86getLastErrorText = [](int, char* buffer) {
        std::memcpy(buffer, written.data(), written.size());
        return 0;
    };
    struct Case {
        std::string written;
        std::string shown;
    };
    const Case cases[] = {
        {"Ger\xe4t an COM3 antwortet nicht", "Ger\xc3\xa4t an COM3 antwortet nicht"},
        {"Ger\xc3\xa4t", "Ger\xc3\xa4t"}, // UTF-8 already: not read twice
        {"Messbereich \xb1"
         "5 mV/V",
         "Messbereich \xc2\xb1"
         "5 mV/V"},
        {"Kan\xe4le \xfc"
         "berlastet \xc3",
         "Kan\xc3\xa4le \xc3\xbc"
         "berlastet \xc3\x83"}, // a UTF-8 lead byte alone
        {std::string(255, 'x') + "\xe4", std::string(255, 'x') + "\xc3\xa4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        written = c.written;
        EXPECT_EQ(dll_error_text(api, 3), c.shown);
    }
}
} // namespace
