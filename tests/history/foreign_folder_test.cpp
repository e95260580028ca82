// A shared history folder, or a folder to import, that holds what another PC (or a hostile user) can
// leave there: the history's machines and the import leave out or name each link out of the folder,
// link to nothing, FIFO, device and file too large, read nothing of it whole, never block on it, and
// go on with the rest.
#include "acceptance_criterion.h"
#include "foreign_entries.h"
#include "history_fixture.h"
#include "history_import.h"
#include "history_overview.h"
#include "machine_name.h"
#include "manifest.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace {

using namespace history_test;
namespace fs = std::filesystem;

struct HistoryCase {
    const char* what;
    /// Adds the foreign entry to a history holding Frame 7's PASS; false when the system can't.
    std::function<bool(const TempDir& dir, const StoredRun& frame_7)> add;
    std::vector<std::string> machines; ///< listed, by key
    const char* unreadable;            ///< the reason Frame 7's one unreadable run gives; "" for none
};

TEST(ForeignHistoryFolder, MachinesLeaveOutLinksOutAndReadNothingUnbounded) {
    if (!FOREIGN_ENTRIES_CAN_BE_MADE)
        GTEST_SKIP() << "no links and FIFOs here";
    const HistoryCase cases[] = {
        {"a machine's folder linked out of the history, holding that machine's PASS",
         [](const TempDir& d, const StoredRun&) {
             const StoredRun there =
                 HistoryStore(d.path() / "elsewhere")
                     .add_run(summary("Frame 8", "2026-12-01"), run_files(d, "20261201_101500", "b"));
             return there.ok && make_link(there.folder, d.path() / "history" / machine_folder("Frame 8"));
         },
         {"frame 7"},
         ""},
        {"a manifest linked to /dev/zero",
         [](const TempDir&, const StoredRun& r) {
             return make_link("/dev/zero", r.folder / "z.manifest.json");
         },
         {"frame 7"},
         ""},
        {"a manifest that is a FIFO",
         [](const TempDir&, const StoredRun& r) { return make_fifo(r.folder / "p.manifest.json"); },
         {"frame 7"},
         "a FIFO, not a file"},
        {"a manifest larger than 1 MiB",
         [](const TempDir&, const StoredRun& r) {
             std::ofstream(r.folder / "big.manifest.json") << std::string(MANIFEST_MAX_BYTES + 1, ' ');
             return true;
         },
         {"frame 7"},
         "larger than 1 MiB"},
    };
    for (const HistoryCase& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const StoredRun frame_7 =
            HistoryStore(dir.path() / "history")
                .add_run(summary("Frame 7", "2026-06-01"), run_files(dir, "20260601_101500", "a"));
        ASSERT_TRUE(frame_7.ok);
        if (!c.add(dir, frame_7)) {
            ADD_FAILURE() << "can't be made here";
            continue;
        }
        // The index lives in the watchdog's thread, where its database connection is made.
        struct Seen {
            IndexSync sync;
            std::vector<std::string> machines;
            QDate next_due;
            int unreadable = 0;
            std::vector<std::string> reasons;
        };
        const Seen seen = within_deadline({frame_7.folder / "p.manifest.json"}, [&] {
            HistoryOverview overview(dir.path() / "history", dir.path() / "index.sqlite", HistorySettings{});
            Seen s{overview.load(QDate(2027, 1, 3)), {}, {}, 0, {}};
            for (const MachineOverview& m : overview.machines())
                s.machines.push_back(m.key);
            if (!overview.machines().empty()) {
                const MachineOverview& m = overview.machines().front();
                s.next_due = m.due.next_due;
                s.unreadable = m.unreadable;
                for (const IndexedRun* run : overview.runs_of(m.key))
                    if (!run->unreadable.empty())
                        s.reasons.push_back(run->unreadable);
            }
            return s;
        });
        ASSERT_TRUE(seen.sync.ok) << seen.sync.error;
        EXPECT_EQ(seen.machines, c.machines);
        EXPECT_EQ(seen.next_due, QDate(2027, 6, 1)); // Frame 7's own PASS alone
        EXPECT_EQ(seen.unreadable, std::string(c.unreadable).empty() ? 0 : 1);
        for (const std::string& reason : seen.reasons)
            EXPECT_EQ(reason, c.unreadable);
    }
}

// Open PDF and Open record hand on only a regular file inside the history, else the reason.
// A configured folder that isn't there (a share not connected) lists nothing, says so, and leaves the
// index as it was, rather than showing every machine due for want of its runs; the default folder,
// made only by the first save, is simply empty until then.
TEST(UnreachableHistoryFolder, ListsNothingSaysWhyAndKeepsTheIndex) {
    TempDir dir;
    const fs::path root = dir.path() / "share" / "history";
    const fs::path index = dir.path() / "index.sqlite";
    const StoredRun saved = HistoryStore(root).add_run(summary("Frame 7", "2027-01-03"),
                                                       run_files(dir, "20270103_101500", "one"));
    ASSERT_TRUE(saved.ok) << saved.failure;
    HistorySettings configured;
    configured.folder = root.string();
    ASSERT_EQ(HistoryOverview(root, index, configured).load(QDate(2027, 1, 5)).error, "");
    fs::rename(dir.path() / "share", dir.path() / "share_unmounted");

    HistoryOverview away(root, index, configured);
    const IndexSync sync = away.load(QDate(2027, 1, 5));
    EXPECT_NE(sync.error.find("is not reachable"), std::string::npos) << sync.error;
    EXPECT_TRUE(away.machines().empty());
    fs::rename(dir.path() / "share_unmounted", dir.path() / "share");
    HistoryOverview back(root, index, configured);
    (void)back.load(QDate(2027, 1, 5));
    ASSERT_EQ(back.machines().size(), 1u);
    EXPECT_EQ(back.machines()[0].due.verdict, "PASS");

    HistoryOverview fresh(dir.path() / "documents" / "alignment_history", dir.path() / "fresh.sqlite",
                          HistorySettings{});
    EXPECT_EQ(fresh.load(QDate(2027, 1, 5)).error, "");
    EXPECT_TRUE(fresh.machines().empty());
}

TEST(ForeignHistoryFolder, KeptFilesOpenedOnlyWhenRegularFilesInside) {
    if (!FOREIGN_ENTRIES_CAN_BE_MADE)
        GTEST_SKIP() << "no links and FIFOs here";
    const struct {
        const char* what;
        std::function<bool(const TempDir& dir, const StoredRun& run)> change; ///< on the run's record
        const char* refusal;                                                  ///< "" when opened
    } cases[] = {
        {"as saved", [](const TempDir&, const StoredRun&) { return true; }, ""},
        {"the record linked to a copy outside",
         [](const TempDir& d, const StoredRun& r) {
             fs::copy_file(r.files[3], d.path() / "copy.csv");
             return fs::remove(r.files[3]) && make_link(d.path() / "copy.csv", r.files[3]);
         },
         "a link that leads out of the folder (to "},
        {"the record a FIFO",
         [](const TempDir&, const StoredRun& r) { return fs::remove(r.files[3]) && make_fifo(r.files[3]); },
         "a FIFO, not a file"},
        {"the record gone", [](const TempDir&, const StoredRun& r) { return fs::remove(r.files[3]); },
         "missing"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const StoredRun run =
            HistoryStore(dir.path() / "history")
                .add_run(summary("Frame 7", "2026-06-01"), run_files(dir, "20260601_101500", "a"));
        ASSERT_TRUE(run.ok);
        ASSERT_TRUE(c.change(dir, run));
        HistoryOverview overview(dir.path() / "history", dir.path() / "index.sqlite", HistorySettings{});
        ASSERT_TRUE(overview.load(QDate(2027, 1, 3)).ok);
        const std::vector<const IndexedRun*> runs = overview.runs_of("frame 7");
        ASSERT_EQ(runs.size(), 1u);
        const KeptFile record = overview.kept_file(*runs[0], "record");
        EXPECT_TRUE(record.listed);
        EXPECT_EQ(record.refusal.rfind(c.refusal, 0), 0u) << record.refusal;
        EXPECT_EQ(record.path, std::string(c.refusal).empty() ? run.files[3] : fs::path());
        EXPECT_FALSE(overview.kept_file(*runs[0], "photo").listed);
    }
}

const std::vector<int> CHANNELS{1, 2, 3, 4, 5, 6, 7, 8};

struct ImportCase {
    const char* what;
    /// Puts the foreign entry `name` into the folder `old`, beside a record that can be imported.
    std::function<bool(const TempDir& dir, const fs::path& entry)> add;
    const char* name;
    const char* words; ///< how what became of it starts
};

TEST(ForeignImportFolder, NamesWhatIsNoRegularFileInsideAndKeepsTheRest) {
    if (!FOREIGN_ENTRIES_CAN_BE_MADE)
        GTEST_SKIP() << "no links and FIFOs here";
    const ImportCase cases[] = {
        {"a record linked out of the folder",
         [](const TempDir& d, const fs::path& entry) {
             fs::copy_file(RECORD_FIXTURE, d.path() / "elsewhere.csv");
             return make_link(d.path() / "elsewhere.csv", entry);
         },
         "alignment_run_20261216_080000.csv", "unreadable: a link that leads out of the folder (to "},
        {"a report's CSV linked to /dev/zero",
         [](const TempDir&, const fs::path& entry) { return make_link("/dev/zero", entry); },
         "alignment_report_20261215_214507.csv",
         "unreadable: a link that leads out of the folder (to /dev/zero)"},
        {"a record that is a FIFO", [](const TempDir&, const fs::path& entry) { return make_fifo(entry); },
         "alignment_run_20261216_080000.csv", "unreadable: a FIFO, not a file"},
        {"a link to nothing",
         [](const TempDir&, const fs::path& entry) { return make_link("gone.csv", entry); },
         "alignment_run_20261216_080000.csv", "unreadable: a link to nothing (gone.csv)"},
        {"a record larger than a run's file can be",
         [](const TempDir& d, const fs::path& entry) {
             d.write(entry.lexically_relative(d.path()), "");
             fs::resize_file(entry, RUN_FILE_MAX_BYTES + 1); // sparse: nothing written
             return true;
         },
         "alignment_run_20261216_080000.csv", "unreadable: larger than 64 MiB"},
    };
    for (const ImportCase& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const fs::path old = dir.path() / "old";
        fs::create_directories(old);
        fs::copy_file(RECORD_FIXTURE, old / "alignment_run_20261215_212900.csv");
        if (!c.add(dir, old / c.name)) {
            ADD_FAILURE() << "can't be made here";
            continue;
        }
        const HistoryStore store(dir.path() / "history");
        const std::vector<ImportedFile> imported = within_deadline({old / c.name}, [&] {
            return import_folder(store, old, CHANNELS, shipped_acceptance_criteria());
        });
        std::map<std::string, ImportedFile> by_name;
        for (const ImportedFile& f : imported)
            by_name[f.path.filename().string()] = f;
        ASSERT_EQ(by_name.size(), 2u);
        EXPECT_FALSE(by_name[c.name].kept);
        EXPECT_EQ(by_name[c.name].words.rfind(c.words, 0), 0u) << by_name[c.name].words;
        EXPECT_TRUE(by_name["alignment_run_20261215_212900.csv"].kept)
            << by_name["alignment_run_20261215_212900.csv"].words;
    }
}

} // namespace
