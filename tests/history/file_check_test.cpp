// Checking files: one byte changed in a kept PDF is named, as are a missing file and one no manifest
// lists; an untouched history has nothing to report. What another PC can leave in a shared folder (a
// link out of it or to nothing, a FIFO, a device, a file or folder where it doesn't belong, a manifest
// too large) is named with the reason, never read, never counted as saved.
#include "file_check.h"
#include "foreign_entries.h"
#include "history_fixture.h"
#include "manifest.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

namespace {

using namespace history_test;

// Checks a history of two runs twice, first as saved and then with three kinds of damage. Each run
// keeps four files, so the untouched history counts 8; the manifests are counted apart from them.
TEST(FileCheck, NamesAChangedAMissingAndAnUnlistedFile) {
    TempDir dir;
    const HistoryStore store(dir.path() / "history");
    const StoredRun a =
        store.add_run(summary("Frame 7", "2026-01-05"), run_files(dir, "20260105_101500", "a"));
    const StoredRun b =
        store.add_run(summary("Frame 8", "2026-01-06"), run_files(dir, "20260106_101500", "b"));
    ASSERT_TRUE(a.ok && b.ok);
    const FileCheck clean = check_files(dir.path() / "history");
    EXPECT_TRUE(clean.findings.empty());
    EXPECT_EQ(clean.manifests, 2);
    EXPECT_EQ(clean.files, 8);

    {
        // Opening for both reading and writing keeps the rest of the file, where a plain output
        // stream would empty it. The size stays at 6 bytes, so the change shows in the hash alone.
        // The stream's scope ends before the check, which flushes the byte to disk.
        std::fstream pdf(a.files[0], std::ios::in | std::ios::out | std::ios::binary);
        pdf.seekp(2);
        pdf.put('X'); // "pdf: a" -> "pdX: a"
    }
    std::filesystem::remove(b.files[1]);
    // The stray file goes into the second run's folder, where that run's manifest doesn't list it.
    dir.write("history/" + b.folder.filename().string() + "/stray.txt", "not the program's");
    const FileCheck check = check_files(dir.path() / "history");
    // The findings are then read by position, so the test also fixes their order: Frame 7's
    // changed PDF, then the missing file of Frame 8, then the unlisted one.
    ASSERT_EQ(check.findings.size(), 3u);
    EXPECT_EQ(check.findings[0].kind, FileFinding::Kind::changed);
    EXPECT_EQ(check.findings[0].path, a.files[0]);
    EXPECT_EQ(check.findings[0].words.rfind("changed since it was saved (SHA-256 ", 0), 0u);
    EXPECT_EQ(check.findings[1].kind, FileFinding::Kind::missing);
    EXPECT_EQ(check.findings[1].path, b.files[1]);
    EXPECT_EQ(check.findings[2].kind, FileFinding::Kind::unlisted);
    EXPECT_EQ(check.findings[2].path.filename(), "stray.txt");
    // Of the 8 saved files the changed and the missing one drop out, which leaves 6. The stray
    // file is not added.
    EXPECT_EQ(check.files, 6);
}

namespace fs = std::filesystem;

// One change to a fresh history that holds a single run, and the one finding it must lead to. The
// run has four kept files, so `files` is 4 when they are untouched and 3 when its PDF no longer
// counts as saved.
struct ForeignCase {
    const char* what;
    /// Changes the history of one run (`run`, Frame 7's) in `dir`; false when the system can't.
    std::function<bool(const TempDir& dir, const StoredRun& run)> change;
    FileFinding::Kind kind;
    const char* path;  ///< of the one finding, relative to the history; "M/" is Frame 7's folder
    // Compared as a prefix, because some reasons go on with a path in the temporary directory,
    // which differs from run to run.
    const char* words; ///< how the finding's words start
    int files;         ///< found as saved
    // 2 where the added entry is itself listed as a manifest, even though it can't be read;
    // otherwise 1, for the run's own.
    int listed;        ///< manifests listed for the index
};

// Replaces the run's PDF (its first file) by a link to `target`.
bool pdf_linked_to(const StoredRun& run, const fs::path& target) {
    // The PDF has to go first, since a link can't be made at a path that exists. A relative target
    // is resolved from the link's own folder, so "copy.pdf" means a file beside the PDF.
    fs::remove(run.files[0]);
    return make_link(target, run.files[0]);
}

// Each case gets a history of its own, changes one thing in it and expects exactly one finding.
// The manifests listed for the index are checked as well, so that the file check and the index
// agree on what they leave out.
TEST(FileCheck, NamesWhatItCantTakeWithTheReason) {
    if (!FOREIGN_ENTRIES_CAN_BE_MADE)
        GTEST_SKIP() << "no links and FIFOs here";
    // The cases keep pointers into this string, so it must outlive them and stay unchanged.
    const std::string pdf = "M/alignment_report_20260105_101500.pdf";
    const ForeignCase cases[] = {
        {"a listed PDF linked to a copy outside",
         [](const TempDir& d, const StoredRun& r) {
             // The copy has the same bytes as the saved PDF, so its hash would match; the finding
             // must come from where the link leads, not from the content.
             fs::copy_file(r.files[0], d.path() / "outside.pdf");
             return pdf_linked_to(r, d.path() / "outside.pdf");
         },
         FileFinding::Kind::link_out, pdf.c_str(), "a link that leads out of the folder (to ", 3, 1},
        {"a listed PDF linked to /dev/zero",
         [](const TempDir&, const StoredRun& r) { return pdf_linked_to(r, "/dev/zero"); },
         FileFinding::Kind::link_out, pdf.c_str(), "a link that leads out of the folder (to /dev/zero)", 3,
         1},
        {"a listed PDF that is a FIFO",
         [](const TempDir&, const StoredRun& r) { return fs::remove(r.files[0]) && make_fifo(r.files[0]); },
         FileFinding::Kind::special, pdf.c_str(), "a FIFO, not a file", 3, 1},
        {"a listed PDF linked to nothing",
         [](const TempDir&, const StoredRun& r) { return pdf_linked_to(r, "gone.pdf"); },
         FileFinding::Kind::broken_link, pdf.c_str(), "a link to nothing (gone.pdf)", 3, 1},
        {"a listed PDF linked to a copy inside, the copy listed by no manifest",
         [](const TempDir&, const StoredRun& r) {
             // The copy is made while the PDF is still a regular file. The link stays inside the
             // folder and leads to the same bytes, so the PDF still counts as saved and the copy
             // is what gets reported.
             fs::copy_file(r.files[0], r.folder / "copy.pdf");
             return pdf_linked_to(r, "copy.pdf");
         },
         FileFinding::Kind::unlisted, "M/copy.pdf", "listed by no manifest", 4, 1},
        {"a listed PDF grown",
         [](const TempDir&, const StoredRun& r) {
             // Appending turns the 6 bytes "pdf: a" into 10. The expected words name the listed
             // size and not the new one.
             std::ofstream(r.files[0], std::ios::app | std::ios::binary) << "more";
             return true;
         },
         FileFinding::Kind::changed, pdf.c_str(),
         "changed since it was saved (larger than its listed 6 bytes)", 3, 1},
        {"a listed PDF cut short",
         [](const TempDir&, const StoredRun& r) { return fs::resize_file(r.files[0], 3), true; },
         FileFinding::Kind::changed, pdf.c_str(), "changed since it was saved (3 bytes, listed 6 bytes)", 3,
         1},
        {"a link to nothing in a machine's folder",
         [](const TempDir&, const StoredRun& r) { return make_link("gone.pdf", r.folder / "old.pdf"); },
         FileFinding::Kind::broken_link, "M/old.pdf", "a link to nothing (gone.pdf)", 4, 1},
        {"a folder in a machine's folder",
         [](const TempDir&, const StoredRun& r) { return fs::create_directory(r.folder / "scans"); },
         FileFinding::Kind::misplaced, "M/scans", "a folder inside a machine's folder", 4, 1},
        {"a file in the history's root",
         [](const TempDir& d, const StoredRun&) {
             // The comma operator drops whatever the write gives back and reports the change as
             // made.
             return d.write("history/notes.txt", "frame 7 moved"), true;
         },
         FileFinding::Kind::misplaced, "notes.txt", "a file in the history's root", 4, 1},
        {"a FIFO in the history's root",
         [](const TempDir& d, const StoredRun&) { return make_fifo(d.path() / "history/pipe"); },
         FileFinding::Kind::special, "pipe", "a FIFO, not a file", 4, 1},
        {"a folder in the root not named as a machine's, with a copy of the manifest",
         [](const TempDir& d, const StoredRun& r) {
             // The manifest copied into this folder must not be counted or listed: the one finding
             // names the folder, and both manifest counts stay at 1.
             fs::create_directory(d.path() / "history/backup");
             return fs::copy_file(r.manifest, d.path() / "history/backup" / r.manifest.filename());
         },
         FileFinding::Kind::misplaced, "backup", "a folder not named as a machine's folder", 4, 1},
        {"a machine's folder linked out of the history, holding a manifest",
         [](const TempDir& d, const StoredRun& r) {
             // The link's name has the form of a machine's folder, so the entry is refused for
             // where it leads and not for its name. The manifest behind it must not reach the
             // index.
             fs::create_directory(d.path() / "elsewhere");
             fs::copy_file(r.manifest, d.path() / "elsewhere" / r.manifest.filename());
             return make_link(d.path() / "elsewhere", d.path() / "history/frame_8-0123456789");
         },
         FileFinding::Kind::link_out, "frame_8-0123456789", "a link that leads out of the folder (to ", 4, 1},
        {"a manifest linked to /dev/zero",
         [](const TempDir&, const StoredRun& r) {
             // A manifest linked out of the folder is not listed for the index, unlike the
             // oversized one and the FIFO below, which are listed and then found unreadable.
             return make_link("/dev/zero", r.folder / "z.manifest.json");
         },
         FileFinding::Kind::link_out, "M/z.manifest.json",
         "a link that leads out of the folder (to /dev/zero)", 4, 1},
        {"a manifest larger than 1 MiB",
         [](const TempDir&, const StoredRun& r) {
             // One byte over the limit, the smallest size that must be refused.
             std::ofstream(r.folder / "big.manifest.json") << std::string(MANIFEST_MAX_BYTES + 1, ' ');
             return true;
         },
         FileFinding::Kind::unreadable_manifest, "M/big.manifest.json",
         "unreadable manifest: larger than 1 MiB", 4, 2},
        {"a manifest that is a FIFO",
         [](const TempDir&, const StoredRun& r) { return make_fifo(r.folder / "p.manifest.json"); },
         FileFinding::Kind::unreadable_manifest, "M/p.manifest.json",
         "unreadable manifest: a FIFO, not a file", 4, 2},
    };
    for (const ForeignCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A new directory for each case keeps one case's change from adding a finding to the next.
        TempDir dir;
        const fs::path history = dir.path() / "history";
        const StoredRun run = HistoryStore(history).add_run(summary("Frame 7", "2026-01-05"),
                                                            run_files(dir, "20260105_101500", "a"));
        ASSERT_TRUE(run.ok);
        // A change that can't be made fails the test but lets the remaining cases run.
        if (!c.change(dir, run)) {
            ADD_FAILURE() << "can't be made here";
            continue;
        }
        std::string where = c.path;
        // The real folder name is known once the run is saved. Dropping just the "M" keeps the
        // slash, so "M/scans" becomes the folder's name followed by "/scans".
        if (where.rfind("M/", 0) == 0)
            where = run.folder.filename().string() + where.substr(1);
        // These are the paths where the cases above put a FIFO. If the check blocks, the watchdog
        // opens them to release it; a path that doesn't exist is passed over. A new case with a
        // FIFO elsewhere needs its path here, or a blocked check would hang the suite.
        const std::vector<fs::path> fifos{run.files[0], history / "pipe", run.folder / "p.manifest.json"};
        const FileCheck check = within_deadline(fifos, [&] { return check_files(history); });
        std::string found;
        for (const FileFinding& f : check.findings)
            found += f.path.string() + ": " + f.words + "\n";
        // The lines below read the first finding, so the test stops here when there isn't exactly
        // one, and prints those it got.
        ASSERT_EQ(check.findings.size(), 1u) << found;
        EXPECT_EQ(check.findings[0].kind, c.kind);
        // The finding must name the entry inside the history, not the target of a link.
        EXPECT_EQ(check.findings[0].path, history / where);
        EXPECT_EQ(check.findings[0].words.rfind(c.words, 0), 0u) << check.findings[0].words;
        EXPECT_EQ(check.files, c.files);
        // Stays at 1 even where two manifests are listed, because an unreadable one is reported as
        // a finding and not counted.
        EXPECT_EQ(check.manifests, 1);
        EXPECT_EQ(manifests_under(history).size(), static_cast<std::size_t>(c.listed));
    }
}

} // namespace
