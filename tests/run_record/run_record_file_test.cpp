// The record file: created at the first line under a name no other file has, every line appended in
// order, and lines that failed to go in written later exactly once, as a CSV reader reads the file.
//
// What survives what: a line for which append returned true is in the file whole, whatever happens to
// the program after (a crash, a kill: shown below with SIGKILL), and it is on the disk, since append
// syncs the file (fsync; FlushFileBuffers on Windows) and, for a new file, its directory before it
// returns, so a power cut or a system crash loses it neither. That last part can't be shown without
// cutting the power; what can be shown is that a line is never counted recorded when its write failed.

#include "csv_reader.h"
#include "file_bytes.h"
#include "record_lines.h"
#include "record_reader.h"
#include "run_record_file.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#ifndef _WIN32
#include <csignal>
#include <cstdlib>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {
const std::string STAMP = "20261215_213005";
const std::string LATER_STAMP = "20261215_213107";
const std::vector<int> CHANNELS = {1, 2};
const RunSubject SUBJECT = {"Zwick Z250", "probe 17", "J. Meier"};

// The n-th line of a run, told apart by its time cell.
std::string time_of(int n) {
    return "2026-12-15T21:30:" + std::to_string(10 + n);
}
std::string line(int n) {
    return record_line(zero_event(SUBJECT, time_of(n), n, {}, {}), CHANNELS);
}

// The first cell of every row of the record, as a reader sees it: "time" for the header, then the
// lines' times. Every row must be as wide as the header, or a line was cut or merged.
std::vector<std::string> first_cells(const fs::path& path) {
    const auto rows = read_csv(file_bytes(path), CsvLineEnds::crlf);
    std::vector<std::string> cells;
    for (const CsvRow& row : rows) {
        EXPECT_EQ(row.size(), rows.front().size()) << "row " << cells.size() << " has another width";
        cells.push_back(row.front());
    }
    return cells;
}

std::vector<std::string> header_and_lines(std::initializer_list<int> numbers) {
    std::vector<std::string> cells = {"time"};
    for (const int n : numbers)
        cells.push_back(time_of(n));
    return cells;
}

// The record as the program's reader takes it: every line's check chained to the line before, however
// often a write failed in between, and the last one the file's.
void expect_chain_holds(const RunRecordFile& record, std::size_t lines) {
    const RecordRead read = read_record(record.path(), CHANNELS);
    ASSERT_TRUE(read.reading) << read.refusal;
    EXPECT_TRUE(read.reading->continuable()) << "broken at line " << read.reading->chain_broken_line;
    EXPECT_EQ(read.reading->events.size(), lines);
    EXPECT_EQ(read.reading->last_check, record.last_check());
}

class RunRecordFileTest : public testing::Test {
protected:
    TempDir dir;
    RunRecordFile record{dir.path(), record_header(CHANNELS)};
};

TEST_F(RunRecordFileTest, FileAppearsAtFirstAppendWithTheHeaderFirst) {
    EXPECT_TRUE(record.path().empty());
    EXPECT_FALSE(record.created());
    EXPECT_TRUE(fs::is_empty(dir.path()));

    ASSERT_TRUE(record.append(line(1), STAMP));
    const fs::path expected = dir.path() / ("alignment_run_" + STAMP + ".csv");
    EXPECT_EQ(record.path(), expected);
    EXPECT_TRUE(record.created());
    EXPECT_EQ(record.pending_lines(), 0u);
    EXPECT_EQ(first_cells(expected), header_and_lines({1}));

    // Later lines go to the same file whatever their stamp.
    ASSERT_TRUE(record.append(line(2), LATER_STAMP));
    ASSERT_TRUE(record.append(line(3), LATER_STAMP));
    EXPECT_EQ(record.path(), expected);
    EXPECT_EQ(first_cells(expected), header_and_lines({1, 2, 3}));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST_F(RunRecordFileTest, TakenNamesGetTheNextNumber) {
    // Someone else's file under the first name, and a second run started in the same second.
    const std::string FOREIGN = "not ours\r\n";
    dir.write("alignment_run_" + STAMP + ".csv", FOREIGN);
    RunRecordFile second{dir.path(), record_header(CHANNELS)};

    ASSERT_TRUE(record.append(line(1), STAMP));
    ASSERT_TRUE(second.append(line(2), STAMP));
    ASSERT_TRUE(record.append(line(3), STAMP));

    EXPECT_EQ(record.path(), dir.path() / ("alignment_run_" + STAMP + "_2.csv"));
    EXPECT_EQ(second.path(), dir.path() / ("alignment_run_" + STAMP + "_3.csv"));
    EXPECT_EQ(first_cells(record.path()), header_and_lines({1, 3}));
    EXPECT_EQ(first_cells(second.path()), header_and_lines({2}));
    EXPECT_EQ(file_bytes(dir.path() / ("alignment_run_" + STAMP + ".csv")), FOREIGN);
}

TEST(RunRecordFile, EmptyDirectoryMeansTheWorkingDirectory) {
    TempDir dir;
    const fs::path before = fs::current_path();
    fs::current_path(dir.path());
    RunRecordFile record{{}, record_header(CHANNELS)};
    const bool appended = record.append(line(1), STAMP);
    fs::current_path(before);

    ASSERT_TRUE(appended);
    EXPECT_EQ(record.path(), fs::path("alignment_run_" + STAMP + ".csv"));
    EXPECT_EQ(first_cells(dir.path() / record.path()), header_and_lines({1}));
}

TEST(RunRecordFile, DirectoryNamedOutsideAscii) {
    TempDir dir;
    const fs::path folder = dir.path() / fs::path(u8"Prüfstand Süd 90° Ω");
    fs::create_directory(folder);
    RunRecordFile record{folder, record_header(CHANNELS)};

    ASSERT_TRUE(record.append(line(1), STAMP));
    EXPECT_EQ(record.path(), folder / ("alignment_run_" + STAMP + ".csv"));
    EXPECT_EQ(first_cells(record.path()), header_and_lines({1}));
}

// ---- failures: lines kept, and written once when the file can be written again ----

struct UnwritableCase {
    const char* name;
    void (*break_it)(const fs::path& directory); ///< makes `directory` unusable for the record
    void (*mend)(const fs::path& directory);     ///< makes it a writable directory
};
std::ostream& operator<<(std::ostream& out, const UnwritableCase& c) {
    return out << c.name;
}

void leave_missing(const fs::path&) {}
void put_file_in_place(const fs::path& directory) {
    std::ofstream(directory) << "a file where the directory should be";
}
void create(const fs::path& directory) {
    fs::create_directory(directory);
}
void replace_file_by_directory(const fs::path& directory) {
    fs::remove(directory);
    fs::create_directory(directory);
}

class UnwritableRecord : public testing::TestWithParam<UnwritableCase> {};

TEST_P(UnwritableRecord, KeepsLinesUntilTheDirectoryIsWritable) {
    TempDir dir;
    const fs::path folder = dir.path() / "records";
    GetParam().break_it(folder);
    RunRecordFile record{folder, record_header(CHANNELS)};

    EXPECT_FALSE(record.append(line(1), STAMP));
    EXPECT_FALSE(record.created());
    EXPECT_EQ(record.pending_lines(), 1u);
    const fs::path chosen = record.path();
    EXPECT_EQ(chosen, folder / ("alignment_run_" + STAMP + ".csv"));
    EXPECT_FALSE(record.append(line(2), LATER_STAMP));
    EXPECT_EQ(record.pending_lines(), 2u);

    GetParam().mend(folder);
    ASSERT_TRUE(record.append(line(3), LATER_STAMP));
    EXPECT_TRUE(record.created());
    EXPECT_EQ(record.pending_lines(), 0u);
    EXPECT_EQ(record.path(), chosen); // the name of the first attempt, not of the later stamp
    EXPECT_EQ(first_cells(chosen), header_and_lines({1, 2, 3}));
    expect_chain_holds(record, 3);
}

INSTANTIATE_TEST_SUITE_P(
    Failures, UnwritableRecord,
    testing::Values(UnwritableCase{"MissingDirectory", leave_missing, create},
                    UnwritableCase{"ParentIsAFile", put_file_in_place, replace_file_by_directory}),
    [](const testing::TestParamInfo<UnwritableCase>& info) { return std::string(info.param.name); });

// The file taken away after it was created (as a spreadsheet locking it does on Windows): the lines
// wait, and go in after those already there.
TEST_F(RunRecordFileTest, WriteFailingAfterCreationLosesAndDoublesNothing) {
    ASSERT_TRUE(record.append(line(1), STAMP));
    const fs::path file = record.path();
    const fs::path aside = dir.path() / "aside.csv";
    fs::rename(file, aside);
    fs::create_directory(file);

    EXPECT_FALSE(record.append(line(2), STAMP));
    EXPECT_FALSE(record.append(line(3), STAMP));
    EXPECT_EQ(record.pending_lines(), 2u);

    fs::remove(file);
    fs::rename(aside, file);
    ASSERT_TRUE(record.append(line(4), STAMP));
    EXPECT_EQ(record.pending_lines(), 0u);
    EXPECT_EQ(record.path(), file);
    EXPECT_EQ(first_cells(file), header_and_lines({1, 2, 3, 4}));
    expect_chain_holds(record, 4);
}

#ifndef _WIN32
// A file size limit stops a write halfway through the pending lines, as a full disk does: what
// went in is cut off again, so that writing the lines later leaves each of them once and whole.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        previous_handler_ = std::signal(SIGXFSZ, SIG_IGN); // report EFBIG instead of ending the test
        getrlimit(RLIMIT_FSIZE, &previous_);
        rlimit limited = previous_;
        limited.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previous_handler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit previous_{};
    void (*previous_handler_)(int) = SIG_DFL;
};

TEST_F(RunRecordFileTest, PartlyWrittenLinesAreCutOff) {
    ASSERT_TRUE(record.append(line(1), STAMP));
    const std::string checked = record.last_check();
    const std::string before = file_bytes(record.path());
    {
        const FileSizeLimit limit(before.size() + line(2).size() / 2);
        EXPECT_FALSE(record.append(line(2), STAMP));
    }
    EXPECT_EQ(file_bytes(record.path()), before);
    EXPECT_EQ(record.pending_lines(), 1u);
    EXPECT_EQ(record.last_check(), checked); // the check of the line on the disk, not of the one pending

    ASSERT_TRUE(record.append(line(3), STAMP));
    EXPECT_EQ(first_cells(record.path()), header_and_lines({1, 2, 3}));
    expect_chain_holds(record, 3);
}

// The program killed outright right after two events: both lines are in the file, whole.
TEST_F(RunRecordFileTest, LinesRecordedBeforeAKillAreThereWhole) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        RunRecordFile in_child{dir.path(), record_header(CHANNELS)};
        const bool ok = in_child.append(line(1), STAMP) && in_child.append(line(2), STAMP);
        if (ok)
            ::kill(::getpid(), SIGKILL);
        std::_Exit(1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the child could not record";
    EXPECT_EQ(first_cells(dir.path() / ("alignment_run_" + STAMP + ".csv")), header_and_lines({1, 2}));
}

TEST_F(RunRecordFileTest, HeaderCutOffIsWrittenAgain) {
    {
        const FileSizeLimit limit(record_header(CHANNELS).size() / 2);
        EXPECT_FALSE(record.append(line(1), STAMP));
    }
    EXPECT_TRUE(record.created());
    EXPECT_EQ(file_bytes(record.path()), "");

    ASSERT_TRUE(record.append(line(2), STAMP));
    EXPECT_EQ(first_cells(record.path()), header_and_lines({1, 2}));
    expect_chain_holds(record, 2);
}
#endif
} // namespace
