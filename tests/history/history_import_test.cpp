// Importing a folder of an earlier version's record and this version's report: the run kept with its
// record, its summary read from the files, and the files that can't be read listed with the reason.
#include "csv_reader.h"
#include "history_fixture.h"
#include "history_import.h"
#include "history_index.h"
#include "report_files.h"
#include "sample_report.h"

#include <QImage>

#include <gtest/gtest.h>

#include <map>

namespace {

using namespace history_test;

const std::vector<int> CHANNELS{1, 2, 3, 4, 5, 6, 7, 8};

// The largest machine_percent of `plane` in the report's CSV, read as a reader reads it, with its U.
std::pair<double, double> largest_in_csv(const std::filesystem::path& csv, const std::string& plane) {
    const std::vector<CsvRow> rows = read_csv(bytes_of(csv));
    const auto column = [&](const char* name) {
        return static_cast<std::size_t>(std::find(rows[0].begin(), rows[0].end(), name) - rows[0].begin());
    };
    std::pair<double, double> largest{-1.0, 0.0};
    for (std::size_t i = 1; i < rows.size(); ++i)
        if (rows[i][column("plane")] == plane && !rows[i][column("machine_percent")].empty() &&
            std::stod(rows[i][column("machine_percent")]) > largest.first)
            largest = {std::stod(rows[i][column("machine_percent")]),
                       std::stod(rows[i][column("machine_percent_expanded_u")])};
    return largest;
}

TEST(HistoryImport, KeepsReportsWithTheirRecordAndListsWhatCantBeRead) {
    TempDir dir;
    const std::filesystem::path old = dir.path() / "old";
    std::filesystem::create_directories(old);
    std::filesystem::copy_file(std::filesystem::path(RECORD_FIXTURE),
                               old / "alignment_run_20261215_212900.csv");
    // The sample report names another machine on its page 1; the import takes the record's.
    const SavedReport report = save_report(old, "20261215_214507", sample::report(), QImage());
    ASSERT_TRUE(report.ok);
    dir.write("old/alignment_run_broken.csv", "hello,world\r\n");
    dir.write("old/notes.txt", "frame 7 moved to hall 3");

    const HistoryStore store(dir.path() / "history");
    const std::vector<ImportedFile> imported =
        import_folder(store, old, CHANNELS, shipped_acceptance_criteria());
    std::map<std::string, ImportedFile> by_name;
    for (const ImportedFile& f : imported)
        by_name[f.path.filename().string()] = f;
    ASSERT_EQ(by_name.size(), 6u);
    for (const char* kept : {"alignment_report_20261215_214507.pdf", "alignment_report_20261215_214507.csv",
                             "alignment_report_20261215_214507.xlsx", "alignment_run_20261215_212900.csv"})
        EXPECT_TRUE(by_name[kept].kept) << kept << ": " << by_name[kept].words;
    EXPECT_FALSE(by_name["alignment_run_broken.csv"].kept);
    EXPECT_EQ(by_name["alignment_run_broken.csv"].words.rfind("unreadable: ", 0), 0u);
    EXPECT_NE(by_name["alignment_run_broken.csv"].words.find("alignment_run_broken.csv, line 1: "),
              std::string::npos)
        << by_name["alignment_run_broken.csv"].words;
    EXPECT_EQ(by_name["notes.txt"].words, "unreadable: neither a run record nor a report");

    HistoryIndex index(dir.path() / "index.sqlite", dir.path() / "history");
    ASSERT_TRUE(index.sync().ok);
    const std::vector<IndexedRun> runs = index.runs();
    ASSERT_EQ(runs.size(), 1u);
    const RunSummary& s = runs[0].summary;
    EXPECT_EQ(s.machine, "Zwick Z250");
    EXPECT_EQ(s.operator_name, "J. Meier");
    EXPECT_EQ(s.probe_serial, "AP-0815");
    EXPECT_EQ(s.date, "2026-12-15T21:45:07");
    EXPECT_EQ(s.verdict, VERDICT_NOT_STATED);
    EXPECT_EQ(runs[0].files.size(), 4u);
    // The record names no criterion (an earlier version's): the worst of every complete row per plane.
    ASSERT_EQ(s.worst.size(), 2u);
    for (const PlaneFigure& f : s.worst) {
        const auto [percent, expanded] = largest_in_csv(report.csv, f.plane);
        EXPECT_EQ(f.percent, percent) << f.plane;
        EXPECT_EQ(f.expanded, expanded) << f.plane;
    }

    // Imported again: nothing doubled.
    (void)import_folder(store, old, CHANNELS, shipped_acceptance_criteria());
    ASSERT_TRUE(index.sync().ok);
    EXPECT_EQ(index.runs().size(), 1u);
}

} // namespace
