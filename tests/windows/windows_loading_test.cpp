// Windows only: how the amplifier library and its own DLLs are found, and the names the program
// gives itself and its folder.
#include "base_dirs.h"
#include "temp_dir.h"
#include "vendor_library.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>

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
    std::string failure;
    try {
        library =
            VendorLibrary::load(resources.path(), "vendor.dll", resources.path() / "alignment_view.exe");
    } catch (const VendorLibraryError& e) {
        failure = e.what();
    }
    fs::current_path(old_cwd);
    ASSERT_TRUE(library) << failure;
    EXPECT_EQ(library->api().GSV86actExt(3), 42); // the DLL beside it answers 42, the other 7
}

TEST(VendorLibraryOnWindows, MissingDependencyIsALoadFailureNamingThePath) {
    TempDir resources;
    fs::copy_file(DEPENDENT_LIBRARY_FILE, resources.path() / "vendor.dll");
    try {
        (void)VendorLibrary::load(resources.path(), "vendor.dll", resources.path() / "alignment_view.exe");
        FAIL() << "loaded without its dependency";
    } catch (const VendorLibraryError& e) {
        const std::u8string path = (resources.path() / "vendor.dll").u8string();
        EXPECT_EQ(std::string(e.what()).rfind("Could not load the amplifier library " +
                                                  std::string(path.begin(), path.end()) + ": ",
                                              0),
                  0u)
            << e.what();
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
