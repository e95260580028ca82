// The index of the history folder: built from the folder, warm on the next open, brought up to date
// when the folder has manifests it doesn't list, and every value bound: a machine name with quotes and
// semicolons is a name like any other. A cache never fought over: a file that isn't an index as this
// program makes it (not a database, another program's or version's, a table dropped or altered) is set
// aside beside it and rebuilt, saying so once; a locked one is waited for, then read around and left
// as it is; a read-only one lists every run from memory and says once why; two instances syncing at
// once (index_syncer) both list every run.
#include "history_fixture.h"
#include "history_index.h"
#include "machine_name.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <system_error>

#ifdef __linux__
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>
#endif

namespace {

using namespace history_test;

/// A path as the index's messages name it.
std::string text_of(const std::filesystem::path& path) {
    const std::u8string utf8 = path.u8string();
    return {utf8.begin(), utf8.end()};
}

/// A connection of the test's own to the index, as another program (the sqlite3 shell) would hold one.
class OtherConnection {
public:
    explicit OtherConnection(const std::filesystem::path& database) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
        db.setDatabaseName(QString::fromStdU16String(database.generic_u16string()));
        db.open();
    }
    ~OtherConnection() {
        QSqlDatabase::database(name_, false).close();
        QSqlDatabase::removeDatabase(name_);
    }
    OtherConnection(const OtherConnection&) = delete;
    OtherConnection& operator=(const OtherConnection&) = delete;

    /// Runs `sql`; SQLite's words when it fails, else "".
    std::string run(const QString& sql) const {
        QSqlQuery q(QSqlDatabase::database(name_, false));
        return q.exec(sql) ? std::string() : q.lastError().text().toStdString();
    }

private:
    QString name_ = QStringLiteral("other program");
};

/// Makes `path`, a file or a folder, unwritable while it lives: its write permission taken away, and
/// for root, whom permissions don't stop, the file system's immutable flag set. `holds()` says whether
/// writing is refused indeed (a test that needs it is skipped where it isn't).
class Unwritable {
public:
    explicit Unwritable(std::filesystem::path path) : path_(std::move(path)) {
        std::error_code ec;
        std::filesystem::permissions(path_,
                                     std::filesystem::perms::owner_write |
                                         std::filesystem::perms::group_write |
                                         std::filesystem::perms::others_write,
                                     std::filesystem::perm_options::remove, ec);
        set_immutable(true);
    }
    ~Unwritable() {
        set_immutable(false);
        std::error_code ec;
        std::filesystem::permissions(path_, std::filesystem::perms::owner_write,
                                     std::filesystem::perm_options::add, ec);
    }
    Unwritable(const Unwritable&) = delete;
    Unwritable& operator=(const Unwritable&) = delete;

    [[nodiscard]] bool holds() const {
        if (std::filesystem::is_directory(path_)) {
            const std::filesystem::path probe = path_ / "probe";
            if (!std::ofstream(probe).is_open())
                return true;
            std::filesystem::remove(probe);
            return false;
        }
        return !std::ofstream(path_, std::ios::app).is_open();
    }

private:
    void set_immutable([[maybe_unused]] bool on) {
#ifdef __linux__
        if (::geteuid() != 0)
            return;
        const int fd = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK);
        if (fd < 0)
            return;
        int flags = 0;
        if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
            flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
            ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
        }
        ::close(fd);
#endif
    }

    std::filesystem::path path_;
};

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

    /// The files beside the index: what was set aside, and nothing else but the index's own.
    std::vector<std::string> set_aside() const {
        std::vector<std::string> names;
        for (const std::string& name : names_in(database.parent_path()))
            if (name.find(".damaged-") != std::string::npos)
                names.push_back(name);
        return names;
    }

    std::string in_memory_note(const std::string& words) const {
        return "The history's index " + text_of(database) + " is " + words +
               "; the runs shown are read from the folder, and the index is left as it is.";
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
    { // the index closed before its file is removed (Windows removes no open file)
        HistoryIndex index(database, root);
        const IndexSync stale = index.sync();
        EXPECT_FALSE(stale.rebuilt);
        EXPECT_FALSE(stale.in_memory);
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
        EXPECT_EQ(frame[1].files[0].sha256,
                  sha256_of(root / machine_folder("Frame 7") / frame[1].files[0].name));
    }

    std::filesystem::remove(database);
    const IndexSync missing = sync();
    EXPECT_TRUE(missing.rebuilt);
    EXPECT_EQ(missing.added, 4);
    EXPECT_EQ(missing.note, "");
}

struct Spoiled {
    const char* name;
    std::function<void(const std::filesystem::path& database)> spoil;
    std::string words; ///< what the note says the index was

    friend void PrintTo(const Spoiled& p, std::ostream* os) { *os << p.name; }
};

void with_sql(const std::filesystem::path& database, const QString& sql) {
    const OtherConnection other(database);
    const std::string failure = other.run(sql);
    ASSERT_EQ(failure, "") << sql.toStdString();
}

void overwrite(const std::filesystem::path& path, std::streamoff at, const std::string& bytes) {
    std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
    file.seekp(at);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

class SpoiledIndex : public HistoryIndexTest, public ::testing::WithParamInterface<Spoiled> {};

TEST_P(SpoiledIndex, IsSetAsideBesideItAndRebuiltSayingSoOnce) {
    save("Frame 7", "2026-01-05");
    save("Zwick Z250", "2026-06-30");
    ASSERT_TRUE(sync().ok);
    GetParam().spoil(database);
    const std::string spoiled = bytes_of(database);

    HistoryIndex index(database, root);
    const IndexSync rebuilt = index.sync();
    ASSERT_TRUE(rebuilt.ok) << rebuilt.error;
    EXPECT_TRUE(rebuilt.rebuilt);
    EXPECT_FALSE(rebuilt.in_memory);
    const std::vector<std::string> aside = set_aside();
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(rebuilt.note, "The history's index was " + GetParam().words + "; it has been set aside as " +
                                text_of(database.parent_path() / aside[0]) + " and rebuilt from the folder.");
    EXPECT_EQ(bytes_of(database.parent_path() / aside[0]), spoiled); // kept, not deleted
    const std::vector<IndexedRun> runs = index.runs();
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].files.size(), 4u); // Open PDF finds the run's pdf
    EXPECT_EQ(runs[0].summary.worst.size(), 2u);

    const IndexSync again = sync();
    EXPECT_TRUE(again.ok);
    EXPECT_EQ(again.note, "");
    EXPECT_EQ(set_aside().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    HistoryIndexTest, SpoiledIndex,
    ::testing::Values(
        Spoiled{"NotADatabase",
                [](const std::filesystem::path& db) {
                    std::ofstream(db, std::ios::binary | std::ios::trunc) << std::string(4096, '\x5a');
                },
                "damaged (file is not a database)"},
        Spoiled{"APageOverwritten",
                // Page 2, the meta table's, is the first the check reads.
                [](const std::filesystem::path& db) { overwrite(db, 4096, std::string(4096, '\xa5')); },
                "damaged (database disk image is malformed)"},
        Spoiled{"AnotherProgramsDatabase",
                [](const std::filesystem::path& db) {
                    std::filesystem::remove(db);
                    with_sql(db, QStringLiteral("CREATE TABLE meta (key TEXT, value TEXT)"));
                    with_sql(db, QStringLiteral("INSERT INTO meta VALUES ('format', 'a photo album')"));
                },
                "another program's"},
        Spoiled{"AnotherVersion",
                [](const std::filesystem::path& db) {
                    with_sql(db, QStringLiteral("UPDATE meta SET value = '2' WHERE key = 'version'"));
                },
                "of another version"},
        Spoiled{"TheFilesTableDropped",
                [](const std::filesystem::path& db) { with_sql(db, QStringLiteral("DROP TABLE files")); },
                "damaged (its table files is missing)"},
        Spoiled{"AColumnAdded",
                [](const std::filesystem::path& db) {
                    with_sql(db, QStringLiteral("ALTER TABLE runs ADD COLUMN colour TEXT"));
                },
                "damaged (its table runs has been altered)"},
        Spoiled{"AnIndexDropped",
                [](const std::filesystem::path& db) {
                    with_sql(db, QStringLiteral("DROP INDEX figures_by_run"));
                },
                "damaged (its index figures_by_run is missing)"},
        Spoiled{
            "ATableAdded",
            [](const std::filesystem::path& db) { with_sql(db, QStringLiteral("CREATE TABLE photos (x)")); },
            "damaged (it holds a table photos that this program doesn't make)"}),
    [](const ::testing::TestParamInfo<Spoiled>& info) { return std::string(info.param.name); });

struct Lock {
    const char* name;
    const char* journal_mode; ///< the index's, while the other program holds it
    bool read;                ///< whether the runs the index lists can be read meanwhile

    friend void PrintTo(const Lock& p, std::ostream* os) { *os << p.name; }
};

class LockedIndex : public HistoryIndexTest, public ::testing::WithParamInterface<Lock> {};

TEST_P(LockedIndex, IsWaitedForThenReadAroundAndLeftAsItIs) {
    save("Frame 7", "2026-01-05");
    ASSERT_TRUE(sync().ok);
    save("Zwick Z250", "2026-06-30"); // a run the index doesn't list: the sync has something to write
    {
        const OtherConnection other(database);
        ASSERT_EQ(other.run(QStringLiteral("PRAGMA journal_mode = %1").arg(GetParam().journal_mode)), "");
        ASSERT_EQ(other.run(QStringLiteral("BEGIN EXCLUSIVE")), "");
        ASSERT_EQ(other.run(QStringLiteral("INSERT INTO meta (key, value) VALUES ('held by', 'the test')")),
                  "");

        QElapsedTimer waited;
        waited.start();
        HistoryIndex index(database, root);
        const IndexSync locked = index.sync();
        const qint64 ms = waited.elapsed();
        ASSERT_TRUE(locked.ok) << locked.error;
        EXPECT_TRUE(locked.in_memory);
        EXPECT_EQ(locked.rebuilt, !GetParam().read); // from the folder alone where the file can't be read
        EXPECT_EQ(locked.note, in_memory_note("in use by another program (database is locked)"));
        EXPECT_GE(ms, INDEX_BUSY_MS - 100); // waited for, once
        EXPECT_LT(ms, 2 * INDEX_BUSY_MS);
        EXPECT_EQ(index.runs().size(), 2u);
        EXPECT_EQ(index.runs_of(machine_key("Zwick Z250")).at(0).files.size(), 4u);

        EXPECT_EQ(other.run(QStringLiteral("COMMIT")), ""); // its file was never touched
        EXPECT_TRUE(set_aside().empty());
    }
    HistoryIndex index(database, root);
    const IndexSync free = index.sync();
    ASSERT_TRUE(free.ok);
    EXPECT_FALSE(free.in_memory);
    EXPECT_EQ(free.added, 1);
    EXPECT_EQ(free.note, "");
    EXPECT_EQ(index.runs().size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(HistoryIndexTest, LockedIndex,
                         ::testing::Values(Lock{"InWalMode", "WAL", true},
                                           // as an index made before WAL mode is, until a sync switches it
                                           Lock{"InRollbackMode", "DELETE", false}),
                         [](const ::testing::TestParamInfo<Lock>& info) {
                             return std::string(info.param.name);
                         });

struct ReadOnly {
    const char* name;
    bool index_there;  ///< a synced index stands there, else none
    bool damaged;      ///< it is then overwritten with what is not a database
    bool folder_too;   ///< the index's folder can't be written either
    std::string words; ///< what the note says the index is

    friend void PrintTo(const ReadOnly& p, std::ostream* os) { *os << p.name; }
};

class ReadOnlyIndex : public HistoryIndexTest, public ::testing::WithParamInterface<ReadOnly> {};

TEST_P(ReadOnlyIndex, ListsEveryRunFromMemoryAndSaysWhyOnce) {
    const ReadOnly& p = GetParam();
    save("Frame 7", "2026-01-05");
    std::filesystem::create_directories(database.parent_path());
    if (p.index_there) {
        ASSERT_TRUE(sync().ok);
    }
    if (p.damaged)
        std::ofstream(database, std::ios::binary | std::ios::trunc) << std::string(4096, '\x5a');
    save("Zwick Z250", "2026-06-30"); // a run the index doesn't list: the sync has something to write
    const std::string before = p.index_there ? bytes_of(database) : std::string();
    std::optional<Unwritable> file;
    if (p.index_there)
        file.emplace(database);
    std::optional<Unwritable> folder;
    if (p.folder_too)
        folder.emplace(database.parent_path());
    if ((file && !file->holds()) || (folder && !folder->holds()))
        GTEST_SKIP() << "this file system lets this user write what is set read only";

    HistoryIndex index(database, root);
    const IndexSync shown = index.sync();
    ASSERT_TRUE(shown.ok) << shown.error;
    EXPECT_TRUE(shown.in_memory);
    EXPECT_EQ(shown.error, "");
    EXPECT_EQ(shown.note, in_memory_note(p.words));
    EXPECT_EQ(index.runs().size(), 2u);
    EXPECT_EQ(index.machine_names(), (std::vector<std::string>{"Frame 7", "Zwick Z250"}));
    if (p.index_there)
        EXPECT_EQ(bytes_of(database), before);
    else
        EXPECT_FALSE(std::filesystem::exists(database));
    EXPECT_TRUE(set_aside().empty());
}

INSTANTIATE_TEST_SUITE_P(
    HistoryIndexTest, ReadOnlyIndex,
    ::testing::Values(
        ReadOnly{"AFileBehind", true, false, false, "read only (attempt to write a readonly database)"},
        ReadOnly{"ADamagedFileInAFolderOfItsOwn", true, true, true,
                 "damaged (file is not a database), and can't be set aside (its lock file can't be made)"},
        ReadOnly{"NoFileInAFolderOfItsOwn", false, false, true,
                 "not usable: it can't be opened (unable to open database file)"}),
    [](const ::testing::TestParamInfo<ReadOnly>& info) { return std::string(info.param.name); });

// Two instances of the program on one PC opening the history at the same moment, the index missing
// (both build it), behind the folder (both bring it up to date) or damaged (one sets it aside and
// rebuilds it, the other waits and uses the new one): neither falls back, both list every run. Each pair
// is released together through the syncers' standard input.
TEST_F(HistoryIndexTest, TwoInstancesSyncingAtOnceBothListEveryRun) {
    for (int i = 0; i < 12; ++i)
        save("Frame " + std::to_string(i % 3), "2026-0" + std::to_string(1 + i % 9) + "-05");
    const auto path = [](const std::filesystem::path& p) {
        return QString::fromStdU16String(p.generic_u16string());
    };
    enum class Index { missing, behind, damaged };
    std::size_t damaged = 0;
    int round = 0;
    for (const Index index :
         {Index::missing, Index::behind, Index::damaged, Index::missing, Index::behind, Index::damaged}) {
        ++round;
        if (index == Index::missing)
            for (const char* file : {"", "-wal", "-shm"})
                std::filesystem::remove(database.string() + file);
        if (index == Index::behind)
            for (int i = 0; i < 3; ++i)
                save("Frame " + std::to_string(i), "2026-10-1" + std::to_string(i));
        if (index == Index::damaged) {
            std::ofstream(database, std::ios::binary | std::ios::trunc) << std::string(4096, '\x5a');
            ++damaged;
        }
        QProcess first;
        QProcess second;
        for (QProcess* process : {&first, &second}) {
            process->start(QStringLiteral(INDEX_SYNCER), {path(database), path(root)});
            ASSERT_TRUE(process->waitForStarted(10000));
        }
        first.write("go\n");
        second.write("go\n");
        std::vector<std::string> notes;
        for (QProcess* process : {&first, &second}) {
            ASSERT_TRUE(process->waitForFinished(30000));
            // Line ends as the system writes them: CR LF on Windows.
            const QStringList lines = QString::fromUtf8(process->readAllStandardOutput())
                                          .remove(QLatin1Char('\r'))
                                          .split(QLatin1Char('\n'));
            const std::string said = process->readAllStandardError().toStdString();
            ASSERT_GE(lines.size(), 3) << said;
            EXPECT_EQ(process->exitCode(), 0)
                << "round " << round << ": " << lines.join(QLatin1Char('|')).toStdString();
            EXPECT_EQ(lines[0].toInt(), saved) << "round " << round;
            EXPECT_EQ(lines[2].toStdString(), "") << "round " << round;
            if (!lines[1].isEmpty())
                notes.push_back(lines[1].toStdString());
        }
        // Neither read around the other; the damaged index was set aside once, and said so once.
        if (index == Index::damaged) {
            ASSERT_EQ(notes.size(), 1u) << notes.at(0) << " | " << notes.at(1);
            EXPECT_EQ(
                notes[0].rfind("The history's index was damaged (file is not a database); it has been set "
                               "aside as ",
                               0),
                0u)
                << notes[0];
        } else {
            EXPECT_TRUE(notes.empty()) << "round " << round << ": " << notes.at(0);
        }
        EXPECT_EQ(set_aside().size(), damaged);
    }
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
