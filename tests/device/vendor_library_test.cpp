/*
 * Checks how the amplifier library is found, loaded and bound, without calling a single amplifier
 * function. The failure tests go through load_error, which hands a directory and a name to
 * VendorLibrary::load and returns the text of the VendorLibraryError, so they judge the wording
 * the user would see. They follow the stages at which a load can stop: a name that is not bare, no
 * such file, a file the loader rejects, a missing entry point. The last test loads the simulated
 * library and looks at its path and function table. Files are put in a TempDir that lives as long
 * as its test.
 */
#include "vendor_library.h"

#include "error_message.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {
namespace fs = std::filesystem;

const fs::path SIM_LIBRARY = SIM_LIBRARY_FILE;
const fs::path INCOMPLETE_LIBRARY = INCOMPLETE_LIBRARY_FILE;

// The third argument to load need not exist: its path only turns up in the not-found message,
// while the library itself is looked for in resource_dir.
std::string load_error(const fs::path& resource_dir, const std::string& dll_name) {
    return error_message_of<VendorLibraryError>(
        [&] { return VendorLibrary::load(resource_dir, dll_name, resource_dir / "alignment_view"); });
}

TEST(VendorLibrary, NameMustBeBareBeforeAnythingIsLookedUp) {
    // The resource directory sits inside a directory that holds a loadable library, so a name that
    // reaches outside would find one.
    TempDir outer;
    fs::copy_file(SIM_LIBRARY, outer.path() / "libMEGSV86sim.so");
    const fs::path resource_dir = outer.path() / "resources";
    fs::create_directory(resource_dir);
    fs::create_directory(resource_dir / "sub");
    // With a real library here too, "sub/libMEGSV86sim.so" leads to an existing file, so its
    // refusal cannot be mistaken for a missing one.
    fs::copy_file(SIM_LIBRARY, resource_dir / "sub" / "libMEGSV86sim.so");

    // The last name needs its explicit length: 16 characters, the NUL and the 4 of ".txt" make 21.
    // Built from the literal alone it would end at the NUL and be an ordinary bare name.
    const std::string names[] = {"",
                                 ".",
                                 "..",
                                 "../libMEGSV86sim.so",
                                 "sub/libMEGSV86sim.so",
                                 "sub\\libMEGSV86sim.so",
                                 (outer.path() / "libMEGSV86sim.so").string(),
                                 "C:MEGSV86x64.dll",
                                 "C:\\lib\\MEGSV86x64.dll",
                                 "MEGSV86x64.dll:stream",
                                 std::string("libMEGSV86sim.so\0.txt", 21)};
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(is_bare_file_name(name));
        const std::string message = load_error(resource_dir, name);
        EXPECT_NE(message.find("is not a bare file name"), std::string::npos) << message;
    }
}

TEST(VendorLibrary, OrdinaryFileNamesAreBare) {
    // Three dots are a normal file name; only "." and ".." stand for directories.
    for (const std::string name : {"MEGSV86x64.dll", "libMEGSV86sim.so", "...", "a b.dll", ".hidden.so"})
        EXPECT_TRUE(is_bare_file_name(name)) << name;
}

TEST(VendorLibrary, MissingFileOrDirectoryIsNotFoundInTheMainFilesPlace) {
    TempDir resources;
    // A directory bearing the library's name must count as not found, so a mere check that the
    // path exists would not do.
    fs::create_directory(resources.path() / "MEGSV86x64.dll");
    // A library only on the loader's search path must not be found: loading is by full path only.
    for (const std::string name : {"MEGSV86x64.dll", "libnothere.so", "libc.so.6"}) {
        SCOPED_TRACE(name);
        const std::string message = load_error(resources.path(), name);
        const std::string line =
            "'" + name + "' was not found in " + (resources.path() / "alignment_view").string();
#ifdef _WIN32
        EXPECT_TRUE(message.starts_with(line + "\n")) << message; // the next line is shown in tests/windows
#else
        EXPECT_EQ(message, line);
#endif
    }
}

TEST(VendorLibrary, FileThatIsNoLibraryFailsWithPathAndReason) {
    TempDir resources;
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // the load.
    std::ofstream(resources.path() / "libMEGSV86sim.so") << "not a shared library\n";
    const std::string message = load_error(resources.path(), "libMEGSV86sim.so");
    const std::string prefix =
        "Could not load the amplifier library " + (resources.path() / "libMEGSV86sim.so").string() + ": ";
    EXPECT_TRUE(message.starts_with(prefix)) << message;
    // The loader's wording differs between systems, so only its presence is checked.
    EXPECT_GT(message.size(), prefix.size()) << "the loader's reason is missing";
}

TEST(VendorLibrary, MissingEntryPointIsNamed) {
    const std::string message =
        load_error(INCOMPLETE_LIBRARY.parent_path(), INCOMPLETE_LIBRARY.filename().string());
    // Named as loaded: absolute (on Windows with its drive) and normalised.
    const std::u8string path = fs::absolute(INCOMPLETE_LIBRARY).lexically_normal().u8string();
    // u8string holds char8_t, which does not convert to std::string, so the UTF-8 bytes are copied
    // over one by one.
    EXPECT_EQ(message, "The amplifier library " + std::string(path.begin(), path.end()) +
                           " lacks the entry point GSV86clearDLLbuffer");
}

TEST(VendorLibrary, BindsAllEntryPointsByAbsolutePath) {
    // A relative resource directory still loads by absolute path.
    const fs::path relative = fs::relative(SIM_LIBRARY.parent_path());
    const auto lib =
        VendorLibrary::load(relative, SIM_LIBRARY.filename().string(), relative / "alignment_view");
    EXPECT_TRUE(lib->path().is_absolute());
    // Paths compare by their text, so any ".." brought in by the relative directory must be
    // resolved by now.
    EXPECT_EQ(lib->path(), fs::absolute(SIM_LIBRARY));
    const Gsv86Api& api = lib->api();
    // The functions differ in signature; casting them to const void* lets one loop check them.
    const void* entry_points[] = {
        reinterpret_cast<const void*>(api.GSV86actExt),
        reinterpret_cast<const void*>(api.GSV86startTX),
        reinterpret_cast<const void*>(api.GSV86stopTX),
        reinterpret_cast<const void*>(api.GSV86setFrequency),
        reinterpret_cast<const void*>(api.GSV86getDataRateRange),
        reinterpret_cast<const void*>(api.GSV86getFrequency),
        reinterpret_cast<const void*>(api.GSV86setModeAfilterAuto),
        reinterpret_cast<const void*>(api.GSV86clearDeviceBuf),
        reinterpret_cast<const void*>(api.GSV86clearDLLbuffer),
        reinterpret_cast<const void*>(api.GSV86read),
        reinterpret_cast<const void*>(api.GSV86readMultiple),
        reinterpret_cast<const void*>(api.GSV86release),
        reinterpret_cast<const void*>(api.GSV86getLastErrorText),
    };
    for (const void* p : entry_points)
        EXPECT_NE(p, nullptr);
}
} // namespace
