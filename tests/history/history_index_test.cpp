// The index of the history folder: built from the folder, warm on the next open, brought up to date
// when the folder has manifests it doesn't list, rebuilt from the folder when missing, damaged or
// another program's (saying so once), and every value bound: a machine name with quotes and
// semicolons is a name like any other.
#include "history_fixture.h"
#include "history_index.h"
#include "machine_name.h"

#include <QSqlDatabase>
#include <QSqlQuery>

#include <gtest/gtest.h>

namespace {

using namespace history_test;

class HistoryIndexTest : public ::testing::Test {
protected:
    TempDir dir;
    std::filesystem::path root = dir.path() / "history";
    std::filesystem::path database = dir.path() / "local" / "index.sqlite";
    HistoryStore store{root};
    int saved = 0;

    void save(const std::string& machine, const std::string& date, const std::string& verdict = "PASS") {
        const StoredRun run = store.add_run(
            summary(machine, date, verdict),
            run_files(dir, "2027010" + std::to_string(saved % 10) + "_1015" + std::to_string(10 + saved),
                      std::to_string(saved)));
        ASSERT_TRUE(run.ok) << run.failure;
        ++saved;
    }

    IndexSync sync() {
        HistoryIndex index(database, root);
        return index.sync();
    }
};

TEST_F(HistoryIndexTest, BuiltThenWarmThenUpToDateWithTheFolder) {
    save("Frame 7", "2026-01-05");
    save("frame 7 ", "2027-01-02", "FAIL");
    save("Zwick Z250", "2026-06-30");
    const IndexSync built = sync();
    ASSERT_TRUE(built.ok) << built.error;
    EXPECT_TRUE(built.rebuilt);
    EXPECT_EQ(built.added, 3);
    EXPECT_EQ(built.note, "");

    const IndexSync warm = sync();
    ASSERT_TRUE(warm.ok);
    EXPECT_FALSE(warm.rebuilt);
    EXPECT_EQ(warm.added, 0);

    save("Zwick Z250", "2027-01-03");
    HistoryIndex index(database, root);
    const IndexSync stale = index.sync();
    EXPECT_FALSE(stale.rebuilt);
    EXPECT_EQ(stale.added, 1);
    EXPECT_EQ(index.runs().size(), 4u);
    EXPECT_EQ(index.machine_names(), (std::vector<std::string>{"frame 7", "Zwick Z250"}));

    const std::vector<IndexedRun> frame = index.runs_of(machine_key("FRAME 7"));
    ASSERT_EQ(frame.size(), 2u);
    EXPECT_EQ(frame[0].summary.date, "2026-01-05T10:15:00");
    EXPECT_EQ(frame[1].summary.verdict, "FAIL");
    EXPECT_EQ(frame[1].summary.operator_name, "J. Meier");
    EXPECT_EQ(frame[1].summary.criterion, "Fatigue tests (5.00 %)");
    EXPECT_EQ(frame[1].summary.limit_percent, 5.0);
    ASSERT_EQ(frame[1].summary.worst.size(), 2u);
    EXPECT_EQ(frame[1].summary.worst[0].expanded, 0.25);
    ASSERT_EQ(frame[1].files.size(), 4u);
    EXPECT_EQ(frame[1].files[0].sha256, sha256_of(root / machine_folder("Frame 7") / frame[1].files[0].name));
}

TEST_F(HistoryIndexTest, RebuiltWhenMissingDamagedOrForeign) {
    save("Frame 7", "2026-01-05");
    ASSERT_TRUE(sync().ok);

    std::filesystem::remove(database);
    const IndexSync missing = sync();
    EXPECT_TRUE(missing.rebuilt);
    EXPECT_EQ(missing.added, 1);

    dir.write("local/index.sqlite", std::string(4096, '\x5a'));
    const IndexSync damaged = sync();
    ASSERT_TRUE(damaged.ok) << damaged.error;
    EXPECT_TRUE(damaged.rebuilt);
    EXPECT_EQ(damaged.note.rfind("The history's index was damaged", 0), 0u) << damaged.note;
    EXPECT_EQ(damaged.added, 1);
    EXPECT_EQ(sync().note, ""); // said once

    std::filesystem::remove(database);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("foreign"));
        db.setDatabaseName(QString::fromStdString(database.string()));
        ASSERT_TRUE(db.open());
        QSqlQuery(db).exec(QStringLiteral("CREATE TABLE meta (key TEXT, value TEXT)"));
        QSqlQuery(db).exec(QStringLiteral("INSERT INTO meta VALUES ('format', 'a photo album')"));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("foreign"));
    const IndexSync foreign = sync();
    EXPECT_TRUE(foreign.rebuilt);
    EXPECT_EQ(foreign.note,
              "The history's index was another program's; it has been rebuilt from the folder.");
    HistoryIndex index(database, root);
    ASSERT_TRUE(index.sync().ok);
    EXPECT_EQ(index.runs().size(), 1u);
}

TEST_F(HistoryIndexTest, AMachineNameWithQuotesAndSemicolonsIsBoundNotRun) {
    const std::string name = "Frame 7'); DROP TABLE runs; --\"";
    save(name, "2026-01-05");
    save("Other", "2026-01-06");
    HistoryIndex index(database, root);
    ASSERT_TRUE(index.sync().ok);
    const std::vector<IndexedRun> runs = index.runs_of(machine_key(name));
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].summary.machine, name);
    EXPECT_EQ(index.runs().size(), 2u);
    EXPECT_TRUE(index.runs_of("' OR '1'='1").empty());
}

TEST_F(HistoryIndexTest, AnUnreadableManifestIsListedWithItsReason) {
    save("Frame 7", "2026-01-05");
    dir.write("history/" + machine_folder("Frame 7") + "/broken.manifest.json",
              "{\"format\": \"alignment hist");
    HistoryIndex index(database, root);
    ASSERT_TRUE(index.sync().ok);
    const std::vector<IndexedRun> runs = index.runs();
    ASSERT_EQ(runs.size(), 2u);
    const auto broken =
        std::find_if(runs.begin(), runs.end(), [](const IndexedRun& r) { return !r.unreadable.empty(); });
    ASSERT_NE(broken, runs.end());
    EXPECT_EQ(broken->manifest, machine_folder("Frame 7") + "/broken.manifest.json");
    EXPECT_EQ(broken->unreadable.rfind("no JSON: ", 0), 0u) << broken->unreadable;
}

} // namespace
