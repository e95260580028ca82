// The built program with failing configurations: what reaches standard error, and the exit status.
// Each test runs a copy of the program in a fresh directory with its own resources/ folder.
#include "file_bytes.h"
#include "program_run.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>

namespace fs = std::filesystem;

namespace {

// Starts a copy of the built program in a temporary directory and compares its exit status and
// console output with the expected text. The fixture copies the executable and creates an empty
// resources folder; a test then places configuration files beside the program, in resources or
// nowhere, and only after that starts it. The fixture's `external` and `internal` are the two
// paths the program has to name in its messages, searched in that order.
struct RunResult {
    int status = -1; ///< exit status, or -1 when the program did not exit by itself in time
    std::string out;
    std::string err;
};

// Runs `program` with argument zero `argv0` in `working_dir`; a program still running after the
// timeout is killed and reported with status -1.
RunResult run(const fs::path& program, const std::string& argv0, const fs::path& working_dir) {
    ProgramRun process(program, working_dir, {}, argv0);
    const std::optional<ProgramEnd> end = process.wait(std::chrono::seconds(20));
    if (!end)
        return {};
    // A program ended by a signal also gets -1, but its output is kept; after a timeout both texts
    // are empty.
    return {end->exited ? end->exit_status : -1, end->out, end->err};
}

class Program : public testing::Test {
protected:
    void SetUp() override {
        // The program looks for its configuration beside its own executable, so it has to be a
        // copy in the test's directory.
        fs::copy_file(ALIGNMENT_VIEW_PATH, program);
        fs::create_directories(dir.path() / "resources");
    }

    // Call it once at most, and not after writing the same file by hand: copy_file throws when the
    // target exists.
    void install_default_config() const {
        fs::copy_file(DEFAULT_CONFIG_PATH, dir.path() / "resources" / "alignment_config.yaml");
    }

    [[nodiscard]] RunResult run_program() const { return run(program, program.string(), dir.path()); }

    // Must stay the first member, since the initialisers of the paths below call dir.path().
    TempDir dir;
    fs::path program = dir.path() / "alignment_view";
    std::string external = (dir.path() / "alignment_config.yaml").string();
    std::string internal = (dir.path() / "resources" / "alignment_config.yaml").string();
};

TEST_F(Program, NoConfigurationAtEitherPlace) {
    const RunResult r = run_program();
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err,
              "Configuration file not found.\nSearched locations:\n- " + external + "\n- " + internal + "\n");
    EXPECT_EQ(r.out, "");
}

TEST_F(Program, StartedThroughPathLooksBesideItselfNotInTheWorkingDirectory) {
    TempDir elsewhere;
    // Reading this broken file would give a parse error, so the "not found" message proves that
    // the working directory was not searched.
    elsewhere.write("alignment_config.yaml", "not: [closed\n");
    const RunResult r = run(program, "alignment_view", elsewhere.path());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err,
              "Configuration file not found.\nSearched locations:\n- " + external + "\n- " + internal + "\n");
}

TEST_F(Program, BrokenExternalFileBesideAGoodDefault) {
    install_default_config();
    dir.write("alignment_config.yaml", "device:\n  com_port: [3\n");
    const RunResult r = run_program();
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Failed to load configuration file:\n" + external +
                         "\n\nError:\nline 3, column 1: end of sequence flow not found\n");
    EXPECT_EQ(r.out, "");
}

TEST_F(Program, DirectoryInPlaceOfTheExternalFile) {
    install_default_config();
    // A directory under the file's name counts as found, so it too ends the start-up instead of
    // giving way to the default.
    fs::create_directory(external);
    const RunResult r = run_program();
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Failed to load configuration file:\n" + external +
                         "\n\nError:\ncannot read the file: it is a directory\n");
}

TEST_F(Program, EmptyFileEndsAtTheFirstMissingKey) {
    install_default_config();
    dir.write("alignment_config.yaml", "");
    const RunResult r = run_program();
    EXPECT_EQ(r.status, 1);
    // An empty file loads as an empty mapping; the failure comes later, from the settings, and so
    // names a key and no file.
    EXPECT_EQ(r.err, "Missing configuration key \"device\".\n");
}

TEST_F(Program, UnknownTag) {
    dir.write("resources/alignment_config.yaml", "device: !!python/object:os.system {}\n");
    const RunResult r = run_program();
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err,
              "Failed to load configuration file:\n" + internal +
                  "\n\nError:\nline 1, column 9: the tag !!python/object:os.system is not a standard YAML "
                  "type\n");
}

TEST_F(Program, UnconvertibleValue) {
    std::string text = file_bytes(DEFAULT_CONFIG_PATH);
    const std::size_t at = text.find("refresh_ms:");
    ASSERT_NE(at, std::string::npos);
    // The match begins at the key, so the blanks before it stay and the line remains inside
    // `view`.
    text.replace(at, text.find('\n', at) - at, "refresh_ms: fast");
    dir.write("alignment_config.yaml", text);
    const RunResult r = run_program();
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Configuration key \"view.refresh_ms\": text \"fast\" is not an integer.\n");
    EXPECT_EQ(r.out, "");
}

} // namespace
