// Two lab PCs saving into one history folder at the same moment: two processes of concurrent_saver
// each save 50 runs with clashing stamps. Every run is listed once, and checking the files finds nothing.
#include "file_check.h"
#include "history_index.h"
#include "temp_dir.h"

#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

#include <map>

namespace {

TEST(Sharing, TwoProcessesSavingAtOnceLoseNothing) {
    TempDir dir;
    const QString root = QString::fromStdString((dir.path() / "share").string());
    QProcess first;
    QProcess second;
    first.start(QStringLiteral(CONCURRENT_SAVER), {root, QStringLiteral("pc1"), QStringLiteral("50"),
                                                   QString::fromStdString((dir.path() / "pc1").string())});
    second.start(QStringLiteral(CONCURRENT_SAVER), {root, QStringLiteral("pc2"), QStringLiteral("50"),
                                                    QString::fromStdString((dir.path() / "pc2").string())});
    ASSERT_TRUE(first.waitForFinished(60000));
    ASSERT_TRUE(second.waitForFinished(60000));
    EXPECT_EQ(first.exitCode(), 0) << first.readAllStandardError().toStdString();
    EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();

    HistoryIndex index(dir.path() / "index.sqlite", dir.path() / "share");
    ASSERT_TRUE(index.sync().ok);
    const std::vector<IndexedRun> runs = index.runs();
    EXPECT_EQ(runs.size(), 100u);
    std::map<std::string, int> per_pc;
    std::map<std::string, int> pdfs;
    for (const IndexedRun& r : runs) {
        EXPECT_TRUE(r.unreadable.empty()) << r.manifest << ": " << r.unreadable;
        ++per_pc[r.summary.operator_name];
        ASSERT_EQ(r.files.size(), 3u);
        ++pdfs[r.machine_key + "/" + r.files[0].name];
    }
    EXPECT_EQ(per_pc["pc1"], 50);
    EXPECT_EQ(per_pc["pc2"], 50);
    EXPECT_EQ(pdfs.size(), 100u); // no two runs share a file
    const FileCheck check = check_files(dir.path() / "share");
    EXPECT_TRUE(check.findings.empty())
        << check.findings.front().path << ": " << check.findings.front().words;
    EXPECT_EQ(check.files, 300);
}

} // namespace
