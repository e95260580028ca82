// Checking files: one byte changed in a kept PDF is named, as are a missing file and one no manifest
// lists; an untouched history has nothing to report.
#include "file_check.h"
#include "history_fixture.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using namespace history_test;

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
        std::fstream pdf(a.files[0], std::ios::in | std::ios::out | std::ios::binary);
        pdf.seekp(2);
        pdf.put('X'); // "pdf: a" -> "pdX: a"
    }
    std::filesystem::remove(b.files[1]);
    dir.write("history/" + b.folder.filename().string() + "/stray.txt", "not the program's");
    const FileCheck check = check_files(dir.path() / "history");
    ASSERT_EQ(check.findings.size(), 3u);
    EXPECT_EQ(check.findings[0].kind, FileFinding::Kind::changed);
    EXPECT_EQ(check.findings[0].path, a.files[0]);
    EXPECT_EQ(check.findings[0].words.rfind("changed since it was saved (SHA-256 ", 0), 0u);
    EXPECT_EQ(check.findings[1].kind, FileFinding::Kind::missing);
    EXPECT_EQ(check.findings[1].path, b.files[1]);
    EXPECT_EQ(check.findings[2].kind, FileFinding::Kind::unlisted);
    EXPECT_EQ(check.findings[2].path.filename(), "stray.txt");
    EXPECT_EQ(check.files, 6);
}

} // namespace
