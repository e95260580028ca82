// Locating and reading the configuration file; the directories it is looked for in.
#include "config_loader.h"
#include "error_message.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <string>

#ifndef _WIN32
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

// Runs load_config against a temporary directory that holds both places searched, the program's
// own directory and its resources directory, and checks which file is picked or what a failed load
// reports. Each test writes just the files it needs, so the choice shows in the value of source or
// in the path inside the message. The last two tests check get_base_dirs, which turns argument
// zero into those two directories.
class Loader : public testing::Test {
protected:
    TempDir dir;
    // Members are initialised in declaration order, so dir has to stay first: dirs and both path
    // strings are built from its path.
    BaseDirs dirs{dir.path(), dir.path() / "resources"};
    std::string external = (dir.path() / "alignment_config.yaml").string();
    std::string internal = (dir.path() / "resources" / "alignment_config.yaml").string();

    std::string load_error() const {
        return error_message_of<ConfigLoadError>([&] { return load_config(dirs); });
    }
};

TEST_F(Loader, NoFileAtEitherPlace) {
    EXPECT_EQ(load_error(),
              "Configuration file not found.\nSearched locations:\n- " + external + "\n- " + internal + "\n");
}

TEST_F(Loader, InternalDefaultIsUsedWhenNoExternalFile) {
    dir.write("resources/alignment_config.yaml", "source: internal\n");
    EXPECT_EQ(load_config(dirs).find("source")->as_text(), "internal");
}

TEST_F(Loader, ExternalFileWins) {
    dir.write("resources/alignment_config.yaml", "source: internal\n");
    dir.write("alignment_config.yaml", "source: external\n");
    EXPECT_EQ(load_config(dirs).find("source")->as_text(), "external");
}

TEST_F(Loader, BrokenExternalFileFailsEvenBesideAGoodDefault) {
    dir.write("resources/alignment_config.yaml", "source: internal\n");
    dir.write("alignment_config.yaml", "source: [external\n");
    EXPECT_EQ(load_error(), "Failed to load configuration file:\n" + external +
                                "\n\nError:\nline 2, column 1: end of sequence flow not found\n");
}

TEST_F(Loader, DirectoryInPlaceOfTheExternalFileIsChosenAndFails) {
    dir.write("resources/alignment_config.yaml", "source: internal\n");
    fs::create_directories(external);
    EXPECT_EQ(load_error(), "Failed to load configuration file:\n" + external +
                                "\n\nError:\ncannot read the file: it is a directory\n");
}

TEST_F(Loader, UnreadableFileNamesTheReason) {
#ifdef _WIN32
    GTEST_SKIP() << "POSIX permission bits: Windows has no file that its owner can't open this way";
#else
    if (::geteuid() == 0) {
        GTEST_SKIP() << "root reads every file";
    }
    dir.write("alignment_config.yaml", "a: 1\n");
    // The file still exists and is chosen; it is the open that fails, and the system's reason ends
    // the message.
    fs::permissions(external, fs::perms::none);
    EXPECT_EQ(load_error(), "Failed to load configuration file:\n" + external +
                                "\n\nError:\ncannot open the file: Permission denied\n");
#endif
}

TEST_F(Loader, EmptyFileIsAnEmptyMapping) {
    dir.write("alignment_config.yaml", "");
    const ConfigValue doc = load_config(dirs);
    ASSERT_EQ(doc.kind(), ConfigKind::mapping);
    EXPECT_TRUE(doc.entries().empty());
}

TEST_F(Loader, UnknownTagFailsTheLoad) {
    dir.write("alignment_config.yaml", "device:\n  com_port: !port 3\n");
    // Column 13 is where the tag starts: two spaces, the nine characters of com_port: and one
    // space come before it.
    EXPECT_EQ(load_error(), "Failed to load configuration file:\n" + external +
                                "\n\nError:\nline 2, column 13: the tag !port is not a standard YAML type\n");
}

TEST_F(Loader, DanglingLinkCountsAsNoFile) {
#ifdef _WIN32
    GTEST_SKIP() << "symbolic links need a privilege on Windows that a test run doesn't have";
#endif
    dir.write("resources/alignment_config.yaml", "source: internal\n");
    // The link itself exists but its target doesn't, so the search goes on to the internal
    // default.
    fs::create_symlink(dir.path() / "nowhere.yaml", external);
    EXPECT_EQ(load_config(dirs).find("source")->as_text(), "internal");
}

TEST(BaseDirsTest, ProgramPathIsMadeAbsoluteWithLinksResolved) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows takes the program's path from the module, never from argument zero "
                    "(BaseDirsOnWindows tests that)";
#endif
    TempDir dir;
    dir.write("real/prog", "");
    fs::create_directory_symlink(dir.path() / "real", dir.path() / "link");
    const fs::path old_cwd = fs::current_path();
    // The relative name is resolved against the working directory, so the test moves there for the
    // call and goes back before dir is destroyed.
    fs::current_path(dir.path());
    const BaseDirs dirs = get_base_dirs("link/prog");
    fs::current_path(old_cwd);
    EXPECT_EQ(dirs.executable_dir, dir.path() / "real");
    EXPECT_EQ(dirs.resource_dir, dir.path() / "real" / "resources");
}

TEST(BaseDirsTest, BareOrMissingNameUsesTheRunningExecutable) {
#ifdef _WIN32
    GTEST_SKIP() << "reads /proc/self/exe; BaseDirsOnWindows tests the module's own path";
#endif
    const fs::path running = fs::canonical("/proc/self/exe").parent_path();
    // A name without a slash doesn't tell its directory, so it is treated like null and empty. The
    // cast gives the list one element type; a bare nullptr beside string literals would not
    // compile.
    for (const char* argv0 : {static_cast<const char*>(nullptr), "", "config_tests"}) {
        EXPECT_EQ(get_base_dirs(argv0).executable_dir, running) << (argv0 ? argv0 : "(null)");
    }
}

} // namespace
