/*
 * Opens a SQLite file, decides whether it is the index of one given folder, fills an empty one
 * with tables and moves an unusable one aside. SQLite's errors pass through state_of, which sorts
 * them into the few faults a caller can act on. One list of statements serves both create_index,
 * which runs them, and check_index, which compares them with what the file holds, so the two can't
 * drift apart. Nothing is remembered here between calls: the caller orders them, holds the
 * transaction around create_index and closes the connections before set_aside.
 */
#include "index_file.h"

#include "path_text.h"
#include "qt_path.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <map>
#include <system_error>
#include <utility>
#include <vector>

namespace {

constexpr const char* FORMAT = "alignment history index";
constexpr const char* VERSION = "1";

// SQLite's primary result codes (sqlite3.h), as Qt's driver gives them in nativeErrorCode(); the
// extended codes carry them in their low byte.
namespace code {
constexpr int busy = 5;
constexpr int locked = 6;
constexpr int read_only = 8;
constexpr int corrupt = 11;
constexpr int not_a_database = 26;
} // namespace code

// One object of the schema, at once the recipe and the expected result. Since check_index compares
// the statements as text, changing even a space inside one makes the indexes already on disk count
// as altered.
struct SchemaObject {
    const char* type;
    const char* name;
    const char* sql; ///< as sqlite_master keeps it: the statement that made it, word for word
};

// Version 1. An index made before WAL mode has these same statements and stays valid.
const SchemaObject SCHEMA[] = {
    {"table", "meta", "CREATE TABLE meta (key TEXT PRIMARY KEY, value TEXT NOT NULL)"},
    {"table", "runs",
     "CREATE TABLE runs (id INTEGER PRIMARY KEY, manifest TEXT NOT NULL UNIQUE, machine_key TEXT NOT NULL, "
     "machine TEXT NOT NULL, date TEXT NOT NULL, operator TEXT, probe_serial TEXT, calibration_due TEXT, "
     "plan TEXT, criterion TEXT, limit_percent REAL, verdict TEXT, unreadable TEXT NOT NULL)"},
    {"index", "runs_by_machine", "CREATE INDEX runs_by_machine ON runs (machine_key, date)"},
    {"table", "figures",
     "CREATE TABLE figures (run_id INTEGER NOT NULL, kind TEXT NOT NULL, plane TEXT NOT NULL, percent REAL, "
     "expanded REAL)"},
    {"index", "figures_by_run", "CREATE INDEX figures_by_run ON figures (run_id)"},
    {"table", "files",
     "CREATE TABLE files (run_id INTEGER NOT NULL, role TEXT NOT NULL, name TEXT NOT NULL, size INTEGER, "
     "sha256 TEXT)"},
    {"index", "files_by_run", "CREATE INDEX files_by_run ON files (run_id)"},
};

// Serves for a sound file that belongs to something else as well: the fault is the same, only the
// words differ.
[[nodiscard]] IndexState damaged(std::string words) {
    return {IndexFault::damaged, std::move(words), false};
}

// SQLite's words for `error`, never empty.
[[nodiscard]] std::string reason_of(const QSqlError& error) {
    // The database's own message is preferred, then the driver's, then the bare code, so the
    // brackets that state_of writes around the reason are never empty.
    QString words = error.databaseText().trimmed();
    if (words.isEmpty())
        words = error.driverText().trimmed();
    if (words.isEmpty())
        words = error.nativeErrorCode().isEmpty()
                    ? QStringLiteral("SQLite gave no reason")
                    : QStringLiteral("SQLite error %1").arg(error.nativeErrorCode());
    return words.toStdString();
}

} // namespace

IndexState state_of(const QSqlError& error) {
    const std::string why = reason_of(error);
    // Masking leaves the primary code: 261 (busy while recovering a journal) & 0xff is 5, busy. An
    // error without a code converts to 0 and ends in the default case.
    switch (error.nativeErrorCode().toInt() & 0xff) {
    case code::busy:
    case code::locked:
        return {IndexFault::in_use, "in use by another program (" + why + ")", false};
    case code::read_only:
        return {IndexFault::read_only, "read only (" + why + ")", false};
    case code::corrupt:
    case code::not_a_database:
        return damaged("damaged (" + why + ")");
    default:
        return {IndexFault::other, "not usable (" + why + ")", false};
    }
}

// The connection stays registered with Qt under its name even when opening fails; removing it is
// left to the caller.
IndexState open_index(const QString& connection, const QString& file) {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
    // The options take effect when the connection opens, so they must be set before open().
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(INDEX_BUSY_MS));
    db.setDatabaseName(file);
    // SQLite reads little or nothing of the file on opening, so one that is no database can pass
    // here and show itself only at the first query of check_index.
    if (!db.open()) {
        IndexState state = state_of(db.lastError());
        if (state.fault == IndexFault::other)
            state.words = "not usable: it can't be opened (" + reason_of(db.lastError()) + ")";
        return state;
    }
    return {};
}

IndexState run_statement(const QSqlDatabase& db, const QString& sql) {
    QSqlQuery q(db);
    if (!q.exec(sql))
        return state_of(q.lastError());
    return {};
}

// The checks run from cheap to costly, and the first that fails decides the words. A lock or an
// I/O error met by a query keeps its own fault through state_of, so that a busy file isn't taken
// for a damaged one.
IndexState check_index(const QSqlDatabase& db, const QString& root) {
    std::map<std::string, std::pair<std::string, std::string>> objects; // name: type, sql
    {
        // The query lives in a block of its own so that it is finished, and its read lock
        // released, before the next one starts.
        QSqlQuery q(db);
        q.setForwardOnly(true);
        // The underscore is escaped because LIKE takes a bare one as any character. SQLite's own
        // objects, such as sqlite_autoindex_meta_1 behind the primary key of meta, must stay out,
        // or they would be reported below as unknown.
        if (!q.exec(
                QStringLiteral("SELECT type, name, sql FROM sqlite_master WHERE name NOT LIKE 'sqlite\\_%' "
                               "ESCAPE '\\'")))
            return state_of(q.lastError());
        while (q.next())
            objects[q.value(1).toString().toStdString()] = {q.value(0).toString().toStdString(),
                                                            q.value(2).toString().toStdString()};
        // next() returns false at the end and on an error alike; without this test a listing cut
        // short would look like missing tables.
        if (q.lastError().isValid())
            return state_of(q.lastError());
    }
    // No objects at all is not a fault: the empty flag tells the caller that create_index can be
    // run.
    if (objects.empty())
        return {IndexFault::none, {}, true};
    if (objects.count("meta") == 0)
        return damaged("another program's");
    std::map<QString, QString> meta;
    {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (!q.exec(QStringLiteral("SELECT key, value FROM meta"))) {
            const IndexState state = state_of(q.lastError());
            // A meta table without these columns gives a plain SQL error, which means a foreign
            // file; the more specific faults pass unchanged.
            return state.fault == IndexFault::other ? damaged("another program's") : state;
        }
        while (q.next())
            meta[q.value(0).toString()] = q.value(1).toString();
    }
    if (meta[QStringLiteral("format")] != QLatin1String(FORMAT))
        return damaged("another program's");
    if (meta[QStringLiteral("version")] != QLatin1String(VERSION))
        return damaged("of another version");
    if (meta[QStringLiteral("root")] != root)
        return damaged("of another history folder");
    // Compared in both directions: this loop finds what is missing or altered, the next one what
    // is there in excess.
    for (const SchemaObject& expected : SCHEMA) {
        const auto found = objects.find(expected.name);
        if (found == objects.end() || found->second.first != expected.type)
            return damaged("damaged (its " + std::string(expected.type) + " " + expected.name +
                           " is missing)");
        if (found->second.second != expected.sql)
            return damaged("damaged (its " + std::string(expected.type) + " " + expected.name +
                           " has been altered)");
    }
    for (const auto& [name, object] : objects) {
        bool known = false;
        for (const SchemaObject& expected : SCHEMA)
            known = known || name == expected.name;
        if (!known)
            return damaged("damaged (it holds a " + object.first + " " + name +
                           " that this program doesn't make)");
    }
    // Comes last because it reads through the whole file. It answers with a single row "ok", or
    // with rows of problems, of which the first goes into the words.
    QSqlQuery check(db);
    if (!check.exec(QStringLiteral("PRAGMA quick_check")))
        return state_of(check.lastError());
    if (!check.next())
        return damaged("damaged (its check says nothing)");
    if (check.value(0).toString() != QLatin1String("ok"))
        return damaged("damaged (" + check.value(0).toString().toStdString() + ")");
    return {};
}

// Stops at the first failure and leaves what was already made, so the caller's transaction has to
// be rolled back, or a partly built index would remain and be refused by check_index.
IndexState create_index(const QSqlDatabase& db, const QString& root) {
    for (const SchemaObject& object : SCHEMA)
        if (IndexState state = run_statement(db, QString::fromLatin1(object.sql));
            state.fault != IndexFault::none)
            return state;
    QSqlQuery q(db);
    q.prepare(QStringLiteral("INSERT INTO meta (key, value) VALUES (?, ?)"));
    for (const auto& [key, value] : {std::pair{QStringLiteral("format"), QString::fromLatin1(FORMAT)},
                                     std::pair{QStringLiteral("version"), QString::fromLatin1(VERSION)},
                                     std::pair{QStringLiteral("root"), root}}) {
        q.addBindValue(key);
        q.addBindValue(value);
        if (!q.exec())
            return state_of(q.lastError());
    }
    return {};
}

// The mode is stored in the file, so once the switch has succeeded later calls return after the
// first query. SQLite can't enter WAL mode inside a transaction, so none may be open on this
// connection.
void prefer_wal(const QSqlDatabase& db) {
    {
        QSqlQuery q(db);
        if (q.exec(QStringLiteral("PRAGMA journal_mode")) && q.next() &&
            q.value(0).toString().compare(QLatin1String("wal"), Qt::CaseInsensitive) == 0)
            return;
    }
    // Switching needs the file to itself: without waiting, so that an instance reading it meanwhile
    // costs nothing but the switch, which a later sync makes.
    (void)run_statement(db, QStringLiteral("PRAGMA busy_timeout = 0"));
    (void)run_statement(db, QStringLiteral("PRAGMA journal_mode = WAL"));
    (void)run_statement(db, QStringLiteral("PRAGMA busy_timeout = %1").arg(INDEX_BUSY_MS));
}

SetAside set_aside(const std::filesystem::path& database) {
    SetAside result;
    // += appends to the file name without a separator, where / would make a folder: "index.db"
    // becomes "index.db-wal".
    const auto with = [](std::filesystem::path path, const std::string& suffix) { return path += suffix; };
    const std::string stamp =
        ".damaged-" + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")).toStdString();
    std::error_code ec;
    std::filesystem::path to = with(database, stamp);
    // A leftover "-wal" under the candidate name counts as taken too, as the file moved there
    // would otherwise be paired with another one's journal. A second call in the same second thus
    // gets "-2" after the stamp.
    for (int n = 2;
         n < 100 && (std::filesystem::exists(to, ec) || std::filesystem::exists(with(to, "-wal"), ec)); ++n)
        to = with(database, stamp + "-" + std::to_string(n));
    // The journal and the shared memory go with it: a journal left beside a new index would be replayed
    // into it. What was moved goes back when the rest can't follow.
    std::vector<std::pair<std::filesystem::path, std::filesystem::path>> moved;
    // The database goes first: if it can't be renamed, nothing has moved yet.
    for (const char* side : {"", "-wal", "-shm"}) {
        const std::filesystem::path from = with(database, side);
        // The side files are optional. The database itself isn't skipped when absent, so its
        // rename fails and gives the reason.
        if (*side != '\0' && !std::filesystem::exists(from, ec))
            continue;
        std::filesystem::rename(from, with(to, side), ec);
        if (ec) {
            // A path is named only for a side file; for the database, the caller already has it.
            result.failure = (*side == '\0' ? std::string() : path_text(from) + ": ") + ec.message();
            for (const auto& [back_from, back_to] : moved) {
                std::error_code back;
                std::filesystem::rename(back_to, back_from, back);
            }
            return result;
        }
        moved.emplace_back(from, with(to, side));
    }
    // Set only when everything has moved, so on failure it stays empty.
    result.to = to;
    return result;
}
