#pragma once
// The index's file as SQLite keeps it: a connection to it, in WAL mode so that a reader never waits for a
// writer and with a busy timeout so that two instances on one PC wait for each other's short writes;
// what an SQLite error on it means (in use, read only, damaged, or another fault), in words; whether it
// is this program's index of the folder, table by table as this version makes it; and setting a damaged
// one aside, renamed beside it, never deleted.

#include <QSqlDatabase>
#include <QString>

#include <filesystem>
#include <string>

/// How long a statement waits for another connection's lock before it gives up (ms). Two instances of
/// the program hold the write lock for a few milliseconds; a longer hold is another program's.
inline constexpr int INDEX_BUSY_MS = 2000;

enum class IndexFault {
    none,
    in_use,    ///< another connection holds a lock beyond the busy timeout: the file is left as it is
    read_only, ///< the file, or its folder, can't be written: the file is left as it is
    damaged,   ///< not an index as this program makes it: set aside and rebuilt
    other,     ///< any other fault (no such folder, a full disk, an I/O error): the file is left as it is
};

/// The state of the index's file, or what an SQLite error on it means.
struct IndexState {
    IndexFault fault = IndexFault::none;
    /// After "The history's index is" / "was": "in use by another program (database is locked)",
    /// "damaged (file is not a database)", "another program's", ... Never empty when faulty.
    std::string words;
    bool empty = false; ///< holds no table yet: a new file
};

/// What `error`, from a statement on the index, means.
[[nodiscard]] IndexState state_of(const QSqlError& error);

/// Opens the connection `connection` to `file` (":memory:" for an index in memory), with the busy
/// timeout. The state says why it can't be opened.
[[nodiscard]] IndexState open_index(const QString& connection, const QString& file);

/// Whether the open index `db` is this program's index of the folder `root` (its text, as kept in
/// `meta`), with every table as this version makes it and nothing else. Reads only.
[[nodiscard]] IndexState check_index(const QSqlDatabase& db, const QString& root);

/// Makes the tables in the empty index `db` and fills `meta`; the caller holds the transaction.
[[nodiscard]] IndexState create_index(const QSqlDatabase& db, const QString& root);

/// Puts the index file `db` into WAL mode where it isn't yet and no other connection has it open (it
/// does not wait: another time will do; the index works in either mode).
void prefer_wal(const QSqlDatabase& db);

/// Runs `sql` on `db`.
[[nodiscard]] IndexState run_statement(const QSqlDatabase& db, const QString& sql);

struct SetAside {
    std::filesystem::path to; ///< where the file is now
    std::string failure;      ///< why it can't be renamed; empty when it was
};

/// Renames the index file `database` (and its "-wal" and "-shm" where they are) beside it, to
/// "<name>.damaged-<yyyyMMdd-HHmmss>" (with "-2", "-3" ... where that is taken). The connections to it
/// are closed.
[[nodiscard]] SetAside set_aside(const std::filesystem::path& database);
