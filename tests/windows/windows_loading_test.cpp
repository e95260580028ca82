// Windows only: how the amplifier library and its own DLLs are found, what a failed load says, and
// the names the program gives itself and its folder.
#include "base_dirs.h"
#include "dll_search.h"
#include "error_message.h"
#include "library_load_error.h"
#include "temp_dir.h"
#include "utf8_path.h"
#include "vendor_library.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace {
namespace fs = std::filesystem;

// A DLL that the amplifier library needs is taken from the library's own folder; the working
// directory, which holds another DLL of that name, is not searched (nor is it searched first).
TEST(VendorLibraryOnWindows, FindsTheLibrarysOwnDllsBesideItNotInTheWorkingDirectory) {
    TempDir resources;
    TempDir working;
    fs::copy_file(DEPENDENT_LIBRARY_FILE, resources.path() / "vendor.dll");
    fs::copy_file(HELPER_BESIDE_FILE, resources.path() / "dependency_helper.dll");
    fs::copy_file(HELPER_ELSEWHERE_FILE, working.path() / "dependency_helper.dll");
    const fs::path old_cwd = fs::current_path();
    fs::current_path(working.path());
    std::unique_ptr<VendorLibrary> library;
    const std::string failure = error_message_of<VendorLibraryError>([&] {
        library =
            VendorLibrary::load(resources.path(), "vendor.dll", resources.path() / "alignment_view.exe");
    });
    fs::current_path(old_cwd);
    ASSERT_TRUE(library) << failure;
    EXPECT_EQ(library->api().GSV86actExt(3), 42); // the DLL beside it answers 42, the other 7
}

bool running_under_wine() {
    return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}

// A DLL for 32-bit Windows as far as the loader looks: DOS stub, PE header for the i386 machine, a
// PE32 optional header and one section holding a `ret`. Enough for the system to tell what it is.
void write_32_bit_dll(const fs::path& file) {
    std::string image(0x400, '\0');
    const auto put = [&image](std::size_t at, std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            image[at + i] = static_cast<char>((value >> (8 * i)) & 0xff);
    };
    put(0x00, 'M' | ('Z' << 8), 2);
    put(0x3c, 0x40, 4);             // where the PE header starts
    put(0x40, 'P' | ('E' << 8), 4); // "PE\0\0"
    put(0x44, 0x014c, 2);           // machine: i386
    put(0x46, 1, 2);                // one section
    put(0x54, 0xe0, 2);             // size of the optional header
    put(0x56, 0x2102, 2);           // executable image, 32-bit machine, DLL
    const std::size_t opt = 0x58;
    put(opt + 0x00, 0x010b, 2);     // PE32
    put(opt + 0x04, 0x200, 4);      // size of code
    put(opt + 0x14, 0x1000, 4);     // base of code
    put(opt + 0x18, 0x1000, 4);     // base of data
    put(opt + 0x1c, 0x10000000, 4); // image base
    put(opt + 0x20, 0x1000, 4);     // section alignment
    put(opt + 0x24, 0x200, 4);      // file alignment
    put(opt + 0x28, 6, 2);          // operating system 6.0
    put(opt + 0x30, 6, 2);          // subsystem 6.0
    put(opt + 0x38, 0x2000, 4);     // size of image
    put(opt + 0x3c, 0x200, 4);      // size of headers
    put(opt + 0x44, 2, 2);          // subsystem: GUI
    put(opt + 0x48, 0x100000, 4);   // stack reserve
    put(opt + 0x4c, 0x1000, 4);     // stack commit
    put(opt + 0x50, 0x100000, 4);   // heap reserve
    put(opt + 0x54, 0x1000, 4);     // heap commit
    put(opt + 0x5c, 16, 4);         // sixteen data directories, all empty
    const std::size_t section = opt + 0xe0;
    image.replace(section, 5, ".text");
    put(section + 0x08, 0x10, 4);       // virtual size
    put(section + 0x0c, 0x1000, 4);     // virtual address
    put(section + 0x10, 0x200, 4);      // size of raw data
    put(section + 0x14, 0x200, 4);      // pointer to raw data
    put(section + 0x24, 0x60000020, 4); // code, executable, readable
    image[0x200] = '\xc3';
    std::ofstream(file, std::ios::binary) << image;
}

// Load failures name the library's path and say in the program's own words what is wrong with it,
// the system's words for these codes being misleading ("The specified module could not be found."
// about a file that is there) or carrying a literal "%1".
TEST(VendorLibraryOnWindows, LoadFailuresSayWhatIsWrong) {
    struct Case {
        const char* what;
        std::function<void(const fs::path& resources)> put;
        std::string reason;
        bool shown_under_wine = true;
    };
    const auto vendor = [](const fs::path& resources, const fs::path& from) {
        fs::copy_file(from, resources / "vendor.dll");
    };
    const Case cases[] = {
        {"a 32-bit DLL", [](const fs::path& r) { write_32_bit_dll(r / "vendor.dll"); },
         "it is not a 64-bit library but a 32-bit one; this program needs the vendor's 64-bit DLL"},
        {"a text file", [](const fs::path& r) { std::ofstream(r / "vendor.dll") << "not a library\n"; },
         "it is not a 64-bit library"},
        {"the DLL it imports is missing", [&](const fs::path& r) { vendor(r, DEPENDENT_LIBRARY_FILE); },
         "a library it needs is missing (the vendor's companion DLLs or the Visual C++ runtime)"},
        {"the DLL it imports is 32-bit",
         [&](const fs::path& r) {
             vendor(r, DEPENDENT_LIBRARY_FILE);
             write_32_bit_dll(r / "dependency_helper.dll");
         },
         "a library it needs is not a 64-bit library (one of the vendor's companion DLLs)",
         false}, // Wine passes over a DLL of the other kind and reports the import as missing
        // Wine binds a missing import to a stub and loads the library.
        {"the DLL it imports lacks the entry point",
         [&](const fs::path& r) {
             vendor(r, DEPENDENT_LIBRARY_FILE);
             fs::copy_file(HELPER_WITHOUT_ENTRY_POINT_FILE, r / "dependency_helper.dll");
         },
         "a library it needs lacks an entry point it uses (a companion DLL or Visual C++ runtime of "
         "another version)",
         false},
        {"its start-up routine fails", [&](const fs::path& r) { vendor(r, FAILING_INIT_LIBRARY_FILE); },
         "its initialisation failed (the library's start-up routine reported an error)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.shown_under_wine && running_under_wine())
            continue;
        TempDir resources;
        c.put(resources.path());
        EXPECT_EQ(error_message_of<VendorLibraryError>([&] {
                      return VendorLibrary::load(resources.path(), "vendor.dll",
                                                 resources.path() / "alignment_view.exe");
                  }),
                  "Could not load the amplifier library " + utf8(resources.path() / "vendor.dll") + ": " +
                      c.reason);
    }
    // Windows reports a 32-bit DLL that a 64-bit library imports with the same code as a 32-bit library:
    // the library's own header tells the two apart.
    EXPECT_EQ(library_load_error_text(ERROR_BAD_EXE_FORMAT, DEPENDENT_LIBRARY_FILE),
              "a library it needs is not a 64-bit library (one of the vendor's companion DLLs)");
}

// A library that loads a DLL of its own by bare name when called (as a vendor library may load its
// drivers) finds it in the library's folder once the process's search is restricted as the program
// restricts it at start-up; copies in the working directory and on PATH are never taken.
TEST(VendorLibraryOnWindows, RunTimeLoadsSearchTheLibrarysFolderNeverTheWorkingDirectoryOrPath) {
    restrict_dll_search();
    struct Case {
        const char* what;
        bool companion_beside;
        int answer; // 42 from the copy beside the library, 7 from the others, -1 when none is found
    };
    const Case cases[] = {
        {"only in the working directory and on PATH", false, -1},
        {"beside the library as well", true, 42},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir resources;
        TempDir working;
        TempDir on_path;
        fs::copy_file(RUNTIME_LOADING_LIBRARY_FILE, resources.path() / "vendor.dll");
        if (c.companion_beside)
            fs::copy_file(COMPANION_BESIDE_FILE, resources.path() / "runtime_companion.dll");
        fs::copy_file(COMPANION_ELSEWHERE_FILE, working.path() / "runtime_companion.dll");
        fs::copy_file(COMPANION_ELSEWHERE_FILE, on_path.path() / "runtime_companion.dll");

        const fs::path old_cwd = fs::current_path();
        std::wstring old_path(32767, L'\0');
        old_path.resize(
            GetEnvironmentVariableW(L"PATH", old_path.data(), static_cast<DWORD>(old_path.size())));
        fs::current_path(working.path());
        SetEnvironmentVariableW(L"PATH", (on_path.path().wstring() + L";" + old_path).c_str());
        int answer = 0;
        const std::string failure = error_message_of<VendorLibraryError>([&] {
            const auto library =
                VendorLibrary::load(resources.path(), "vendor.dll", resources.path() / "alignment_view.exe");
            answer = library->api().GSV86actExt(3);
        });
        SetEnvironmentVariableW(L"PATH", old_path.c_str());
        fs::current_path(old_cwd);
        EXPECT_EQ(failure, NO_ERROR_RAISED);
        EXPECT_EQ(answer, c.answer);
    }
}

// The executable directory is the module's own folder whatever argument zero says: on Windows that
// argument is in the ANSI code page and may not even name the program.
TEST(BaseDirsOnWindows, ComeFromTheModuleNotFromArgumentZero) {
    std::wstring module(MAX_PATH, L'\0');
    module.resize(GetModuleFileNameW(nullptr, module.data(), static_cast<DWORD>(module.size())));
    const fs::path running = fs::canonical(fs::path(module)).parent_path();
    for (const char* argv0 : {static_cast<const char*>(nullptr), "", "windows_tests", "C:\\elsewhere\\x.exe",
                              "..\\P?fstand\\windows_tests.exe"}) {
        const BaseDirs dirs = get_base_dirs(argv0);
        EXPECT_EQ(dirs.executable_dir, running) << (argv0 ? argv0 : "(null)");
        EXPECT_EQ(dirs.resource_dir, running / "resources");
        EXPECT_EQ(program_file_name(argv0), fs::path(module).filename());
    }
}
} // namespace
