// The history's dialog, headless, on a day passed in: its machines with their due state in colour and
// words, a machine's runs, its trend (two runs a year apart: two points per plane), opening a run's
// record, checking the files, and the Machine field of the verification dialog offering the history's
// machines.
#include "history_dialog.h"
#include "history_fixture.h"
#include "machine_name.h"
#include "run_history.h"
#include "run_session.h"
#include "test_settings.h"
#include "trend_chart.h"
#include "verification_dialog.h"
#include "verification_dialog_probe.h"

#include <QAbstractItemModel>
#include <QCompleter>
#include <QPushButton>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using namespace history_test;

// Saves runs into a temporary history and checks what the dialog, the verification dialog and
// RunHistory make of them. The fixture's tests share one directory, the settings that name a
// folder in it and the history opened on those settings; these members are built in that order and
// each needs the one before. Results are read back through tables, trend and messages, or from the
// files on disk. The two plain RunHistory tests build their own directory instead, because they
// take the history's folder away and bring it back.
class HistoryDialogTest : public ::testing::Test {
protected:
    // Members are destroyed in reverse order, so the directory outlives the history that works in
    // it.
    TempDir dir;
    Settings settings = [this] {
        Settings s = test_settings();
        s.HISTORY.folder = (dir.path() / "history").string();
        std::filesystem::create_directories(dir.path() / "history"); // a configured folder is made by hand
        return s;
    }();
    RunHistory history{settings, nullptr};

    // Writes straight to the store, not through keep(). A failed ASSERT_TRUE marks the test failed
    // but returns only from this helper, so the calling test goes on.
    void save(const std::string& machine, const std::string& date, const std::string& verdict,
              double percent) {
        // Cuts the digits out by position, so the date must have the form YYYY-MM-DD: 2026-01-05
        // gives 20260105_101500. With the time fixed, two runs of one machine on one day would
        // share a stamp.
        const std::string stamp = date.substr(0, 4) + date.substr(5, 2) + date.substr(8, 2) + "_101500";
        ASSERT_TRUE(history.store()
                        .add_run(summary(machine, date, verdict, percent), run_files(dir, stamp, machine))
                        .ok);
    }

    // A cell without an item reads as empty text, so a missing value fails its comparison instead
    // of dereferencing null.
    static QString cell(QTableWidget* t, int row, int column) {
        return t->item(row, column) != nullptr ? t->item(row, column)->text() : QString();
    }
};

TEST_F(HistoryDialogTest, MachinesRunsTrendAndDueDates) {
    save("Frame 7", "2026-01-05", "PASS", 2.0);
    // Differs from the run above only in the case of the name: both must land in one row, under
    // the later run's spelling. That is why four runs give three machines.
    save("frame 7", "2027-01-02", "PASS", 3.0);
    save("Frame 8", "2026-12-20", "FAIL", 6.0);
    save("Frame 9", "2026-01-20", "PASS", 1.0);
    // The day is fixed, so the due states don't depend on when the test runs. Counted from
    // 2027-01-03, the PASS of 2026-01-20 falls due on 2027-01-20, 17 days ahead.
    HistoryDialog dialog(history, nullptr, [] { return QDate(2027, 1, 3); });
    dialog.reload();
    QTableWidget* machines = dialog.machines_table();
    ASSERT_EQ(machines->rowCount(), 3);
    // A PASS is due again a year later, a FAIL at once. The invalid QColor() stands for a cell
    // that must have no background of its own.
    const struct {
        const char* name;
        const char* last;
        const char* verdict;
        const char* next;
        const char* words;
        QColor colour;
    } rows[] = {
        {"frame 7", "2027-01-02", "PASS", "2028-01-02", "due on 2028-01-02", QColor()},
        {"Frame 8", "2026-12-20", "FAIL", "now", "FAIL on 2026-12-20: due now", QColor(255, 205, 205)},
        {"Frame 9", "2026-01-20", "PASS", "2027-01-20", "due in 17 days", QColor(255, 226, 160)},
    };
    for (int r = 0; r < 3; ++r) {
        EXPECT_EQ(cell(machines, r, 0), rows[r].name);
        EXPECT_EQ(cell(machines, r, 1), rows[r].last);
        EXPECT_EQ(cell(machines, r, 2), rows[r].verdict);
        EXPECT_EQ(cell(machines, r, 3), rows[r].next);
        EXPECT_EQ(cell(machines, r, 4), rows[r].words);
        // A default brush still reports a colour, so an uncoloured cell is told by its style, not
        // by its colour.
        const QBrush background = machines->item(r, 4)->background();
        if (rows[r].colour.isValid())
            EXPECT_EQ(background.color(), rows[r].colour) << rows[r].name;
        else
            EXPECT_EQ(background.style(), Qt::NoBrush) << rows[r].name;
    }

    dialog.select_machine(0);
    QTableWidget* runs = dialog.runs_table();
    // Runs are listed oldest first: row 0 is the one of 2026, row 1 the one of 2027.
    ASSERT_EQ(runs->rowCount(), 2);
    EXPECT_EQ(cell(runs, 0, 0), "2026-01-05 10:15:00");
    EXPECT_EQ(cell(runs, 1, 1), "J. Meier");
    EXPECT_EQ(cell(runs, 1, 2), "PS-2291");
    EXPECT_EQ(cell(runs, 1, 3), "2027-06-30");
    EXPECT_EQ(cell(runs, 1, 5), "Fatigue tests (5.00 %)");
    EXPECT_EQ(cell(runs, 1, 6), "PASS");
    EXPECT_EQ(cell(runs, 1, 7), "A 3.00 % \u00B1 0.25 %, B 1.50 % \u00B1 0.13 %");

    const Trend& trend = dialog.trend_chart()->trend();
    EXPECT_EQ(trend.limit_percent, 5.0);
    // One series for each plane. Both sizes are asserted before any point is indexed, since
    // indexing past the end would be undefined.
    ASSERT_EQ(trend.series.size(), 2u);
    for (const TrendSeries& series : trend.series) {
        ASSERT_EQ(series.points.size(), 2u) << series.plane;
        EXPECT_EQ(series.points[0].date, QDate(2026, 1, 5));
        EXPECT_EQ(series.points[1].date, QDate(2027, 1, 2));
    }
    EXPECT_EQ(trend.series[0].points[1].percent, 3.0);
    EXPECT_EQ(trend.series[0].points[1].expanded, 0.25);

    // "Open record" hands the kept record's path on.
    QStringList opened;
    // With no receiver object the lambda runs directly when the signal is emitted, so the path can
    // be checked right after the click, without an event loop.
    QObject::connect(&dialog, &HistoryDialog::open_record_requested,
                     [&](const QString& path) { opened << path; });
    runs->setCurrentCell(0, 0);
    QPushButton* open_record = nullptr;
    // Found by its exact text, mnemonic ampersand included; a changed label leaves the pointer
    // null and stops the test before the click.
    for (QPushButton* b : dialog.findChildren<QPushButton*>())
        if (b->text() == "Open re&cord")
            open_record = b;
    ASSERT_NE(open_record, nullptr);
    open_record->click();
    ASSERT_EQ(opened.size(), 1);
    // Goes through UTF-16 so that characters outside ASCII survive whatever the platform's narrow
    // encoding is.
    const std::filesystem::path record = opened[0].toStdU16String();
    EXPECT_EQ(record.filename(), "alignment_run_20260105_101500.csv");
    EXPECT_EQ(bytes_of(record), "record: Frame 7");

    dialog.check_files();
    // The check covers the whole history, not just the selected machine: four runs with four files
    // each make 16.
    EXPECT_EQ(dialog.results(), "Checked 16 files of 4 runs: all as saved.");

    // A manifest that can't be read is listed among its machine's runs, with the reason.
    dir.write("history/" + machine_folder("Frame 7") + "/cut_short.manifest.json", "{\"format\": ");
    dialog.reload();
    ASSERT_EQ(machines->rowCount(), 3);
    EXPECT_EQ(cell(machines, 0, 0), "frame 7 (1 unreadable)");
    dialog.select_machine(0);
    ASSERT_EQ(runs->rowCount(), 3);
    // The row of the unreadable entry is left open, and only the start of its text is compared, as
    // the rest is the parser's wording.
    bool listed = false;
    for (int r = 0; r < 3; ++r)
        listed = listed || cell(runs, r, 6).startsWith("unreadable: no JSON: ");
    EXPECT_TRUE(listed);
}

TEST_F(HistoryDialogTest, TheMachineFieldOffersTheHistorysMachines) {
    save("Frame 7", "2026-01-05", "PASS", 2.0);
    save("Zwick Z250", "2026-02-05", "PASS", 2.0);
    RunSession session{settings, dir.path()};
    VerificationDialog dialog{session, nullptr};
    VerificationDialogProbe d(dialog);
    QLineEdit* const field = d.machine;
    dialog.keep_history(history);
    EXPECT_EQ(d.machine, field);
    EXPECT_EQ(d.machine->maxLength(), 120);
    ASSERT_NE(d.machine->completer(), nullptr);
    // This pointer is used again after the later save, so the new machine has to appear in the
    // same model, not in a replacement.
    QAbstractItemModel* offered = d.machine->completer()->model();
    ASSERT_EQ(offered->rowCount(), 2);
    EXPECT_EQ(offered->index(0, 0).data().toString(), "Frame 7");
    EXPECT_EQ(offered->index(1, 0).data().toString(), "Zwick Z250");

    // A machine saved later joins them.
    RunHistory::Kept kept =
        history.keep(summary("Frame 9", "2026-03-01"), run_files(dir, "20260301_101500", "x"));
    ASSERT_TRUE(kept.ok) << kept.failure;
    // The count goes from 2 to 3 without another keep_history: saving through keep() is enough to
    // update the field.
    EXPECT_EQ(offered->rowCount(), 3);
}

TEST_F(HistoryDialogTest, ARecordFromTheHistoryOpensReadOnlyAndStaysAsItWas) {
    // A record as the program writes it: the run's subject and a zero.
    std::filesystem::path record;
    {
        // The run lives only in this block, so it is destroyed before the record's bytes are taken
        // for comparison.
        VerificationRun run(settings, dir.path());
        run.set_subject({"Frame 7", "probe 12", "J. Meier", "SN 4711", "2027-06-30"});
        // Times are passed in, not waited for: the zero starts at 0 and is asked for its end at
        // 200.
        ASSERT_FALSE(run.start_zero({0, "2026-12-16T10:00:00"}, 100).refused);
        for (int i = 0; i < 5; ++i)
            run.frame_read({{1, 1.0}, {2, 2.0}, {3, 3.0}, {4, 4.0}, {5, 5.0}, {6, 6.0}, {7, 7.0}, {8, 8.0}});
        const std::optional<RunOutcome> zero = run.finish_if_due({200, "2026-12-16T10:00:01"});
        ASSERT_TRUE(zero && !zero->refused);
        record = run.record().path();
    }
    const std::string written = bytes_of(record);

    // A separate session, so the machine and the zero checked below must come from the record, not
    // from the run above.
    RunSession session{settings, dir.path()};
    VerificationDialog dialog{session, nullptr};
    VerificationDialogProbe d(dialog);
    dialog.open_record_read_only(QString::fromStdU16String(record.u16string()));
    EXPECT_EQ(dialog.windowTitle(), "Verification run (read only)");
    EXPECT_EQ(d.machine->text(), "Frame 7");
    EXPECT_TRUE(session.run().zero().has_value());
    const std::string why =
        record.filename().string() +
        " is kept in the history, whose files are never changed; it can be read, not continued.";
    ASSERT_TRUE(session.run().read_only());
    EXPECT_EQ(*session.run().read_only(), why);
    EXPECT_TRUE(d.message->text().contains(QStringLiteral("Read only: ")));
    // Compared last, so that a write during the opening or the checks would show.
    EXPECT_EQ(bytes_of(record), written);
}

// A plain file where a folder is needed makes the history's path unreachable on any platform,
// without mounts or permissions.
TEST(RunHistory, KeepsARunTheHistoryCantTakeForTheNextSaveOrARetry) {
    TempDir dir;
    dir.write("share", "a file where the share's folder should be");
    Settings settings = test_settings();
    settings.HISTORY.folder = (dir.path() / "share" / "history").string();
    RunHistory history(settings, nullptr);
    const std::vector<RunFile> first = run_files(dir, "20270103_101500", "one");
    const RunHistory::Kept refused = history.keep(summary("Frame 7", "2027-01-03"), first);
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.waiting, 1);
    EXPECT_NE(refused.failure.find("not reachable"), std::string::npos) << refused.failure;
    // A failed retry neither drops the run nor queues it twice.
    EXPECT_EQ(history.retry().waiting, 1); // still no share

    // The file has to go first: no directory can be made under a path that is a file.
    std::filesystem::remove(dir.path() / "share"); // the share is back, with its history folder
    std::filesystem::create_directories(dir.path() / "share" / "history");
    int added = 0;
    // Connected after the refusals, so the count covers just the retry that succeeds; it is
    // compared before the next save.
    QObject::connect(&history, &RunHistory::runs_added, [&] { ++added; });
    const RunHistory::Kept retried = history.retry();
    ASSERT_TRUE(retried.ok) << retried.failure;
    EXPECT_EQ(retried.waiting, 0);
    EXPECT_EQ(added, 1);
    // The next save adds its own run; the first one is not added twice.
    ASSERT_TRUE(history.keep(summary("Frame 7", "2027-01-04"), run_files(dir, "20270104_101500", "two")).ok);
    std::size_t manifests = 0;
    for (const auto& entry : std::filesystem::directory_iterator(retried.folder))
        manifests += entry.path().string().ends_with(".manifest.json") ? 1 : 0;
    EXPECT_EQ(manifests, 2u);
}

// On Linux an unmounted share leaves its mount point, an empty folder, at the history's path: a save
// there would land on the local disk, which the share never gets and a remount hides. The history's
// marker tells the two apart: the run waits, nothing is written there, and Retry adds it once the share
// is back.
TEST(RunHistory, AnEmptyMountPointIsNoHistoryAndTheRunWaitsForTheShare) {
    TempDir dir;
    const std::filesystem::path share = dir.path() / "share";
    const std::filesystem::path root = share / "history";
    std::filesystem::create_directories(root);
    Settings settings = test_settings();
    settings.HISTORY.folder = root.string();
    RunHistory history(settings, nullptr);
    // The first save into an empty folder is accepted and leaves the marker. The same folder,
    // empty again later, must be refused because this history has been used before.
    ASSERT_TRUE(history.keep(summary("Frame 7", "2027-01-03"), run_files(dir, "20270103_101500", "one")).ok);
    ASSERT_TRUE(std::filesystem::exists(root / HISTORY_MARKER_NAME));

    // Moving the share aside and making an empty folder at its path imitates the unmounting.
    std::filesystem::rename(share, dir.path() / "share_unmounted");
    std::filesystem::create_directories(root);
    const RunHistory::Kept refused =
        history.keep(summary("Frame 7", "2027-01-04"), run_files(dir, "20270104_101500", "two"));
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.waiting, 1);
    EXPECT_NE(refused.failure.find(root.filename().string() + ": the history is not reachable: the history's "
                                                              "marker file is missing"),
              std::string::npos)
        << refused.failure;
    // Not even a new marker may appear, or the mount point would pass for the history next time.
    EXPECT_TRUE(std::filesystem::is_empty(root));
    EXPECT_EQ(history.retry().waiting, 1);
    EXPECT_TRUE(std::filesystem::is_empty(root));

    // Removes the inner folder first, since remove() takes only empty directories; the path must
    // be free before the share is moved back.
    std::filesystem::remove(root);
    std::filesystem::remove(share);
    std::filesystem::rename(dir.path() / "share_unmounted", share);
    const RunHistory::Kept retried = history.retry();
    ASSERT_TRUE(retried.ok) << retried.failure;
    EXPECT_EQ(retried.waiting, 0);
    std::vector<std::string> manifests;
    for (const std::string& name : names_in(retried.folder))
        if (name.ends_with(".manifest.json"))
            manifests.push_back(name);
    // One manifest for the run saved before the outage and one for the run that waited.
    EXPECT_EQ(manifests, (std::vector<std::string>{"alignment_report_20270103_101500.manifest.json",
                                                   "alignment_report_20270104_101500.manifest.json"}));
}

} // namespace
