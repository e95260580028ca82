// Saving a report: its three files side by side under the stamp's names, all or none.

#include "csv_reader.h"
#include "file_bytes.h"
#include "pdf_reading.h"
#include "report_csv.h"
#include "report_files.h"
#include "sample_report.h"
#include "temp_dir.h"
#include "workbook_reading.h"

#include <QImage>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {
// Saves sample reports through save_report and looks at the directory afterwards: which files are
// there, what they hold and whether anything is left over. A successful save returns the three
// paths and leaves just those files; a failed one returns the path it failed at, empty paths for
// the rest, and takes back what it had already written. The failure tests show the order of
// writing: PDF, then CSV, then workbook. The stamp is fixed, so the names can be spelled out and
// name clashes arranged at will.
const std::string STAMP = "20261215_214507";

QImage picture() {
    QImage image(640, 400, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    return image;
}

// Counts directories as well as files but doesn't descend into them, so a leftover temporary file
// or a directory placed in the way each count as one.
std::size_t entries_in(const fs::path& directory) {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(directory))
        ++count;
    return count;
}

// Changes the working directory for a scope.
class WorkingDirectory {
public:
    // before_ is set in the initializer list, so the old directory is read before the body changes
    // to the new one.
    explicit WorkingDirectory(const fs::path& path) : before_(fs::current_path()) { fs::current_path(path); }
    ~WorkingDirectory() { fs::current_path(before_); }
    // A copy would change the working directory back a second time when it is destroyed, possibly
    // in the middle of another scope.
    WorkingDirectory(const WorkingDirectory&) = delete;
    WorkingDirectory& operator=(const WorkingDirectory&) = delete;

private:
    fs::path before_;
};
} // namespace

TEST(ReportFiles, NamesCarryTheStamp) {
    EXPECT_EQ(report_path("out", STAMP, "pdf"), fs::path("out") / "alignment_report_20261215_214507.pdf");
    // An empty directory gives the bare file name, with no separator in front.
    EXPECT_EQ(report_path("", STAMP, "csv"), fs::path("alignment_report_20261215_214507.csv"));
}

TEST(ReportFiles, WritesThePdfTheCsvAndTheWorkbookSideBySide) {
    TempDir dir;
    const RunReport report = sample::report();
    const SavedReport saved = save_report(dir.path(), STAMP, report, picture());
    ASSERT_TRUE(saved.ok) << saved.failed;
    EXPECT_TRUE(saved.failed.empty());
    EXPECT_EQ(saved.pdf, dir.path() / "alignment_report_20261215_214507.pdf");
    EXPECT_EQ(saved.csv, dir.path() / "alignment_report_20261215_214507.csv");
    EXPECT_EQ(saved.xlsx, dir.path() / "alignment_report_20261215_214507.xlsx");
    pdf_reading::expect_whole_pdf(saved.pdf);
    const auto rows = read_csv(file_bytes(saved.csv), CsvLineEnds::crlf);
    // The saved file is compared with the text made straight from the report, so what the cells
    // mean is left to the CSV's own tests.
    EXPECT_EQ(rows, read_csv(report_csv_text(report), CsvLineEnds::crlf));
    EXPECT_EQ(rows.size(), 1 + report.separations.size());
    workbook_reading::expect_whole_workbook(saved.xlsx);
    EXPECT_EQ(entries_in(dir.path()), 3u) << "no temporary file left";
}

TEST(ReportFiles, DirectoryNamedOutsideAscii) {
    TempDir dir;
    // The u8 literal is converted to the platform's path encoding as UTF-8, so the name doesn't
    // depend on the system's narrow code page.
    const fs::path directory = dir.path() / fs::path(u8"Pr\u00FCfberichte \u00C5se \u2013 \u0394");
    // The directory has to exist beforehand: saving into one that doesn't is a failure, as a test
    // below shows.
    fs::create_directory(directory);
    const SavedReport saved = save_report(directory, STAMP, sample::report(), picture());
    ASSERT_TRUE(saved.ok) << saved.failed;
    pdf_reading::expect_whole_pdf(saved.pdf);
    EXPECT_TRUE(fs::is_regular_file(saved.csv));
    workbook_reading::expect_whole_workbook(saved.xlsx);
    EXPECT_EQ(entries_in(directory), 3u);
}

TEST(ReportFiles, EmptyDirectoryIsTheWorkingDirectory) {
    TempDir dir;
    // Declared after the temporary directory and so destroyed before it: the process has left the
    // directory again by the time dir's destructor runs.
    const WorkingDirectory here(dir.path());
    const SavedReport saved = save_report({}, STAMP, sample::report(), picture());
    ASSERT_TRUE(saved.ok) << saved.failed;
    // The returned path stays relative, just as the directory was given; the files are then looked
    // for under the absolute path.
    EXPECT_EQ(saved.pdf, fs::path("alignment_report_20261215_214507.pdf"));
    EXPECT_TRUE(fs::is_regular_file(dir.path() / "alignment_report_20261215_214507.pdf"));
    EXPECT_TRUE(fs::is_regular_file(dir.path() / "alignment_report_20261215_214507.csv"));
    EXPECT_TRUE(fs::is_regular_file(dir.path() / "alignment_report_20261215_214507.xlsx"));
}

// Two reports saved within one second: the second takes the next free number, for both its files,
// whichever of the first's files is there.
TEST(ReportFiles, NeverReplacesAnEarlierReport) {
    // The files put there before saving, and the stem, without extension, that the new report's
    // three files must share.
    struct Case {
        const char* name;
        std::vector<std::string> there;
        std::string expected;
    };
    // A single file is enough to make its number taken for all three. In the last case the PDF
    // blocks the plain name and a workbook blocks _2, so the report becomes _3.
    const std::vector<Case> cases{
        {"both files",
         {"alignment_report_20261215_214507.pdf", "alignment_report_20261215_214507.csv"},
         "alignment_report_20261215_214507_2"},
        {"the PDF alone", {"alignment_report_20261215_214507.pdf"}, "alignment_report_20261215_214507_2"},
        {"the CSV alone", {"alignment_report_20261215_214507.csv"}, "alignment_report_20261215_214507_2"},
        {"the workbook alone",
         {"alignment_report_20261215_214507.xlsx"},
         "alignment_report_20261215_214507_2"},
        {"two before",
         {"alignment_report_20261215_214507.pdf", "alignment_report_20261215_214507_2.xlsx"},
         "alignment_report_20261215_214507_3"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        for (const std::string& name : c.there)
            dir.write(name, "old");
        const SavedReport saved = save_report(dir.path(), STAMP, sample::empty_report(), picture());
        ASSERT_TRUE(saved.ok) << c.name;
        EXPECT_EQ(saved.pdf, dir.path() / (c.expected + ".pdf")) << c.name;
        EXPECT_EQ(saved.csv, dir.path() / (c.expected + ".csv")) << c.name;
        EXPECT_EQ(saved.xlsx, dir.path() / (c.expected + ".xlsx")) << c.name;
        // The saved CSV must be the new one: an empty report gives the header row alone.
        EXPECT_EQ(read_csv(file_bytes(saved.csv)).size(), 1u) << c.name;
        for (const std::string& name : c.there)
            EXPECT_EQ(file_bytes(dir.path() / name), "old") << c.name << ": " << name;
    }
}

TEST(ReportFiles, DirectoryThatDoesNotExistFailsAtThePdfAndLeavesNothing) {
    TempDir dir;
    const fs::path directory = dir.path() / "not_there";
    const SavedReport saved = save_report(directory, STAMP, sample::report(), picture());
    EXPECT_FALSE(saved.ok);
    // The PDF is the first file written, so a directory that can't be written to is reported under
    // the PDF's name.
    EXPECT_EQ(saved.failed, directory / "alignment_report_20261215_214507.pdf");
    EXPECT_TRUE(saved.pdf.empty());
    EXPECT_TRUE(saved.csv.empty());
    EXPECT_TRUE(saved.xlsx.empty());
    // Saving must not create the missing directory.
    EXPECT_FALSE(fs::exists(directory));
    EXPECT_EQ(entries_in(dir.path()), 0u);
}

TEST(ReportFiles, DirectoryThatIsARegularFileFailsAndLeavesItAlone) {
    TempDir dir;
    dir.write("reports", "a file, not a directory");
    const SavedReport saved = save_report(dir.path() / "reports", STAMP, sample::report(), picture());
    EXPECT_FALSE(saved.ok);
    EXPECT_EQ(saved.failed, dir.path() / "reports" / "alignment_report_20261215_214507.pdf");
    // The file standing where the directory should be keeps its content and remains the only
    // entry.
    EXPECT_EQ(file_bytes(dir.path() / "reports"), "a file, not a directory");
    EXPECT_EQ(entries_in(dir.path()), 1u);
}

TEST(ReportFiles, CsvThatCantBeWrittenTakesThePdfBackOut) {
    TempDir dir;
    // A directory where the CSV's temporary file should go: the PDF is written, the CSV can't be.
    fs::create_directory(dir.path() / "alignment_report_20261215_214507.csv.partial");
    const SavedReport saved = save_report(dir.path(), STAMP, sample::report(), picture());
    EXPECT_FALSE(saved.ok);
    // The failure names the final CSV path, not the .partial file that couldn't be opened.
    EXPECT_EQ(saved.failed, dir.path() / "alignment_report_20261215_214507.csv");
    EXPECT_FALSE(fs::exists(dir.path() / "alignment_report_20261215_214507.pdf"));
    EXPECT_FALSE(fs::exists(dir.path() / "alignment_report_20261215_214507.csv"));
    // The clean-up after the failure must not touch the directory that caused it.
    EXPECT_TRUE(fs::is_empty(dir.path() / "alignment_report_20261215_214507.csv.partial"));
    EXPECT_EQ(entries_in(dir.path()), 1u) << "no temporary file left";
}

TEST(ReportFiles, WorkbookThatCantBeWrittenTakesThePdfAndTheCsvBackOut) {
    TempDir dir;
    // A directory where the workbook's temporary file should go: the PDF and the CSV are written, the
    // workbook can't be.
    fs::create_directory(dir.path() / "alignment_report_20261215_214507.xlsx.partial");
    const SavedReport saved = save_report(dir.path(), STAMP, sample::report(), picture());
    EXPECT_FALSE(saved.ok);
    EXPECT_EQ(saved.failed, dir.path() / "alignment_report_20261215_214507.xlsx");
    // The PDF and the CSV had been written by then, yet their paths come back empty, so the caller
    // isn't given names of files that were removed.
    EXPECT_TRUE(saved.pdf.empty());
    EXPECT_TRUE(saved.csv.empty());
    EXPECT_TRUE(saved.xlsx.empty());
    EXPECT_TRUE(fs::is_empty(dir.path() / "alignment_report_20261215_214507.xlsx.partial"));
    // The one entry is the blocking directory, which also proves that the PDF and the CSV are
    // gone.
    EXPECT_EQ(entries_in(dir.path()), 1u) << "only what stood in the way";
}
