// The history folder: machine names kept as one machine and as safe folder names, a saved run's files
// and manifest with their SHA-256, exclusive creation (nothing there is ever replaced), a folder that
// can't be written, and the share gone mid-save, then a Retry that adds only what is missing.
#include "history_fixture.h"
#include "machine_name.h"
#include "manifest.h"
#include "run_summary.h"
#include "sample_report.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using namespace history_test;

TEST(MachineName, CaseAndOuterWhiteSpaceMakeOneMachine) {
    EXPECT_EQ(machine_key("Frame 7"), machine_key("  frame 7 "));
    EXPECT_EQ(machine_folder("Frame 7"), machine_folder("FRAME 7\t"));
    EXPECT_EQ(machine_shown("  Frame 7 "), "Frame 7");
    EXPECT_NE(machine_folder("Frame 7"), machine_folder("Frame  7"));
    EXPECT_NE(machine_folder("Frame/7"), machine_folder("Frame\\7")); // one '_' each, told apart by the hash
}

TEST(MachineName, FolderNamesAreNeverPathsOrDeviceNames) {
    std::set<std::string> folders;
    const std::string long_name(300, 'x');
    for (const std::string& name :
         std::vector<std::string>{"..", "../../etc/passwd", "C:\\Windows", "CON", "nul.txt", "a:b*c?\"<>|",
                                  "", "   ", ".hidden", "Zwick Z250 (Halle 2) \u00FC", long_name}) {
        const std::string folder = machine_folder(name);
        EXPECT_EQ(
            folder.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-"),
            std::string::npos)
            << name;
        EXPECT_LE(folder.size(), 51u) << name;
        EXPECT_NE(folder.front(), '.') << name;
        folders.insert(folder);
    }
    EXPECT_EQ(folders.size(), 10u); // "" and "   " are one machine, every other name its own
}

TEST(HistoryStore, KeepsEachFileWithItsSha256AndTheManifestLast) {
    TempDir dir;
    std::vector<std::filesystem::path> written;
    const HistoryStore store(dir.path() / "history",
                             [&](const std::filesystem::path& p) { written.push_back(p); });
    const StoredRun run =
        store.add_run(summary(" Frame 7 ", "2027-01-03"), run_files(dir, "20270103_101500", "one"));
    ASSERT_TRUE(run.ok) << run.failure;
    EXPECT_EQ(run.folder, dir.path() / "history" / machine_folder("Frame 7"));
    ASSERT_EQ(written.size(), 6u); // the history's marker first: its first save
    EXPECT_EQ(written.front(), dir.path() / "history" / HISTORY_MARKER_NAME);
    EXPECT_EQ(written.back(), run.manifest);
    EXPECT_EQ(run.manifest.filename(), "alignment_report_20270103_101500.manifest.json");

    const ManifestRead read = read_manifest(run.manifest);
    ASSERT_TRUE(read.manifest) << read.refusal;
    EXPECT_EQ(read.manifest->run.machine, "Frame 7");
    EXPECT_EQ(read.manifest->run.verdict, "PASS");
    ASSERT_EQ(read.manifest->files.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        const ManifestFile& f = read.manifest->files[i];
        EXPECT_EQ(run.files[i], run.folder / f.name);
        EXPECT_EQ(f.sha256, sha256_of(run.folder / f.name));
        EXPECT_EQ(f.size, static_cast<std::int64_t>(bytes_of(run.folder / f.name).size()));
    }
    EXPECT_EQ(read.manifest->files[3].role, "record");
    EXPECT_EQ(read.manifest->run.worst[1].percent, 1.0);
}

TEST(HistoryStore, NeverReplacesAFileAndTakesARunAddedAgainAsItIs) {
    TempDir dir;
    const HistoryStore store(dir.path() / "history");
    const StoredRun first =
        store.add_run(summary("Frame 7", "2027-01-03"), run_files(dir, "20270103_101500", "one"));
    ASSERT_TRUE(first.ok);
    // The same run again (a Retry after it had in fact arrived): nothing new.
    const StoredRun again =
        store.add_run(summary("frame 7", "2027-01-03"), run_files(dir, "20270103_101500", "one"));
    ASSERT_TRUE(again.ok);
    EXPECT_EQ(again.manifest, first.manifest);
    EXPECT_EQ(names_in(first.folder).size(), 5u);
    // Another PC's run under the same stamp: its files beside, the first run's untouched.
    const StoredRun other =
        store.add_run(summary("FRAME 7", "2027-01-03"), run_files(dir, "20270103_101500", "two"));
    ASSERT_TRUE(other.ok);
    EXPECT_EQ(other.folder, first.folder);
    EXPECT_EQ(other.manifest.filename(), "alignment_report_20270103_101500_2.manifest.json");
    EXPECT_EQ(other.files[0].filename(), "alignment_report_20270103_101500_2.pdf");
    EXPECT_EQ(bytes_of(first.files[0]), "pdf: one");
    EXPECT_EQ(bytes_of(other.files[0]), "pdf: two");
    EXPECT_EQ(names_in(first.folder).size(), 10u);
}

TEST(HistoryStore, AFolderThatCantBeWrittenIsNamedAndTheRunsFilesStay) {
    TempDir dir;
    dir.write("not_a_folder", "a file where the history should be");
    const HistoryStore store(dir.path() / "not_a_folder" / "history");
    const std::vector<RunFile> files = run_files(dir, "20270103_101500", "one");
    const StoredRun run = store.add_run(summary("Frame 7", "2027-01-03"), files);
    EXPECT_FALSE(run.ok);
    EXPECT_NE(run.failure.find("not_a_folder"), std::string::npos) << run.failure;
    EXPECT_NE(run.failure.find("can't be made"), std::string::npos) << run.failure;
    for (const RunFile& f : files)
        EXPECT_TRUE(std::filesystem::exists(f.source));
}

// A configured folder that isn't there (a share not connected: its mount point, or its drive letter,
// without it) is never made by a save, so the files can't land on the local disk unseen; the default
// folder in the documents is made the first time.
TEST(HistoryStore, OnlyTheDefaultFolderIsMadeByASave) {
    for (const bool may_make_root : {false, true}) {
        TempDir dir;
        const std::filesystem::path root = dir.path() / "mount_point" / "alignment_history";
        const HistoryStore store(root, {}, may_make_root);
        const StoredRun run =
            store.add_run(summary("Frame 7", "2027-01-03"), run_files(dir, "20270103_101500", "one"));
        EXPECT_EQ(run.ok, may_make_root) << run.failure;
        EXPECT_EQ(std::filesystem::is_directory(root), may_make_root);
        if (!may_make_root) {
            EXPECT_NE(run.failure.find("mount_point"), std::string::npos) << run.failure;
            EXPECT_NE(run.failure.find("not reachable"), std::string::npos) << run.failure;
            EXPECT_FALSE(std::filesystem::exists(dir.path() / "mount_point"));
        }
    }
}

TEST(HistoryStore, ShareGoneMidSaveThenRetryAddsWhatIsMissing) {
    TempDir dir;
    const std::filesystem::path root = dir.path() / "share";
    const std::filesystem::path away = dir.path() / "share_unmounted";
    bool gone = false;
    const HistoryStore store(root, [&](const std::filesystem::path& file) {
        // The share goes away after the PDF, just before the CSV is created.
        if (!gone && file.extension() == ".csv") {
            std::filesystem::rename(root, away);
            gone = true;
        }
    });
    const std::vector<RunFile> files = run_files(dir, "20270103_101500", "one");
    const StoredRun failed = store.add_run(summary("Frame 7", "2027-01-03"), files);
    EXPECT_FALSE(failed.ok);
    EXPECT_NE(failed.failure.find(".csv"), std::string::npos) << failed.failure;
    for (const RunFile& f : files)
        EXPECT_TRUE(std::filesystem::exists(f.source));

    std::filesystem::rename(away, root); // the share is back
    const StoredRun retried = store.add_run(summary("Frame 7", "2027-01-03"), files);
    ASSERT_TRUE(retried.ok) << retried.failure;
    const std::vector<std::string> names = names_in(retried.folder);
    EXPECT_EQ(names, (std::vector<std::string>{"alignment_report_20270103_101500.csv",
                                               "alignment_report_20270103_101500.manifest.json",
                                               "alignment_report_20270103_101500.pdf",
                                               "alignment_report_20270103_101500.xlsx",
                                               "alignment_run_20270103_101500.csv"}));
}

TEST(RunSummary, TakesTheReportsFactsAndWorstFigurePerPlane) {
    const RunReport report = sample::failing_report();
    const RunSummary s = summary_of(report);
    EXPECT_EQ(s.machine, "Zwick Z250 (Halle 2)");
    EXPECT_EQ(s.date, "2026-12-15T21:45:07");
    EXPECT_EQ(s.operator_name, "J\u00F6rg M\u00FCller");
    EXPECT_EQ(s.probe_serial, "PS-2291");
    EXPECT_EQ(s.calibration_due, "2027-03-31");
    EXPECT_EQ(s.verdict, "FAIL");
    EXPECT_EQ(s.limit_percent, 5.0);
    // The verdict's worst figure is that plane's worst in the summary, with its uncertainty.
    ASSERT_TRUE(report.acceptance.worst.has_value());
    const PlaneFigure* worst = figure_of(s.worst, report.acceptance.worst->plane);
    ASSERT_NE(worst, nullptr);
    EXPECT_NEAR(worst->percent, report.acceptance.worst_percent, 1e-9);
    EXPECT_NEAR(worst->expanded, report.acceptance.worst_expanded, 1e-9);
    for (const PlaneFigure& f : s.worst)
        EXPECT_LE(f.percent, report.acceptance.worst_percent + 1e-9);
    EXPECT_TRUE(s.as_found.empty());
}

} // namespace
