#include "history_index.h"

#include "file_check.h"
#include "machine_name.h"
#include "path_text.h"
#include "qt_path.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QVariant>

#include <atomic>
#include <cmath>
#include <system_error>

namespace {

[[nodiscard]] QString text(const std::string& s) {
    return QString::fromStdString(s);
}

[[nodiscard]] QVariant real(double value) {
    return std::isfinite(value) ? QVariant(value) : QVariant(QMetaType(QMetaType::Double));
}

[[nodiscard]] double real_of(const QVariant& value) {
    return value.isNull() ? std::nan("") : value.toDouble();
}

[[nodiscard]] QString root_text(const std::filesystem::path& root) {
    return QDir::cleanPath(QDir(qt_path(root)).absolutePath());
}

// "<machine folder>/<name>.manifest.json" of a manifest under `root`.
[[nodiscard]] std::string relative_text(const std::filesystem::path& manifest,
                                        const std::filesystem::path& root) {
    return QDir(qt_path(root)).relativeFilePath(qt_path(manifest)).toStdString();
}

[[nodiscard]] bool faulty(const IndexState& state) {
    return state.fault != IndexFault::none;
}

// The run of the manifest `relative` under `root`, as the index lists it.
[[nodiscard]] IndexedRun run_of(const std::filesystem::path& root, const std::string& relative) {
    const std::filesystem::path path = root / fs_path(text(relative));
    const ManifestRead read = read_manifest(path);
    IndexedRun run;
    run.manifest = relative;
    if (read.manifest) {
        run.summary = read.manifest->run;
        run.files = read.manifest->files;
    } else {
        run.unreadable = read.refusal.empty() ? "it can't be read" : read.refusal;
        run.summary.machine = relative.substr(0, relative.find('/'));
        run.summary.date = QFileInfo(qt_path(path)).lastModified().toString(Qt::ISODate).toStdString();
    }
    run.machine_key = machine_key(run.summary.machine);
    run.summary.machine = machine_shown(run.summary.machine);
    return run;
}

[[nodiscard]] IndexState insert(const QSqlDatabase& db, const IndexedRun& run) {
    const RunSummary& summary = run.summary;
    QSqlQuery q(db);
    q.prepare(
        QStringLiteral("INSERT INTO runs (manifest, machine_key, machine, date, operator, probe_serial, "
                       "calibration_due, plan, criterion, limit_percent, verdict, unreadable) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    for (const QVariant& v :
         {QVariant(text(run.manifest)), QVariant(text(run.machine_key)), QVariant(text(summary.machine)),
          QVariant(text(summary.date)), QVariant(text(summary.operator_name)),
          QVariant(text(summary.probe_serial)), QVariant(text(summary.calibration_due)),
          QVariant(text(summary.plan)), QVariant(text(summary.criterion)), real(summary.limit_percent),
          QVariant(text(summary.verdict)), QVariant(text(run.unreadable))})
        q.addBindValue(v);
    if (!q.exec())
        return state_of(q.lastError());
    const QVariant id = q.lastInsertId();
    QSqlQuery f(db);
    f.prepare(QStringLiteral(
        "INSERT INTO figures (run_id, kind, plane, percent, expanded) VALUES (?, ?, ?, ?, ?)"));
    for (const auto& [kind, figures] :
         {std::pair{"worst", &summary.worst}, std::pair{"as_found", &summary.as_found},
          std::pair{"as_left", &summary.as_left}})
        for (const PlaneFigure& figure : *figures) {
            f.addBindValue(id);
            f.addBindValue(QString::fromLatin1(kind));
            f.addBindValue(text(figure.plane));
            f.addBindValue(real(figure.percent));
            f.addBindValue(real(figure.expanded));
            if (!f.exec())
                return state_of(f.lastError());
        }
    QSqlQuery g(db);
    g.prepare(QStringLiteral("INSERT INTO files (run_id, role, name, size, sha256) VALUES (?, ?, ?, ?, ?)"));
    for (const ManifestFile& file : run.files) {
        g.addBindValue(id);
        g.addBindValue(text(file.role));
        g.addBindValue(text(file.name));
        g.addBindValue(static_cast<qlonglong>(file.size));
        g.addBindValue(text(file.sha256));
        if (!g.exec())
            return state_of(g.lastError());
    }
    return {};
}

[[nodiscard]] IndexState remove(const QSqlDatabase& db, const std::string& manifest) {
    QSqlQuery q(db);
    for (const char* statement :
         {"DELETE FROM figures WHERE run_id IN (SELECT id FROM runs WHERE manifest = ?)",
          "DELETE FROM files WHERE run_id IN (SELECT id FROM runs WHERE manifest = ?)",
          "DELETE FROM runs WHERE manifest = ?"}) {
        q.prepare(QString::fromLatin1(statement));
        q.addBindValue(text(manifest));
        if (!q.exec())
            return state_of(q.lastError());
    }
    return {};
}

// The manifests the index lists, each with whether it was unreadable.
[[nodiscard]] IndexState read_listed(const QSqlDatabase& db, std::map<std::string, bool>& listed) {
    listed.clear();
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT manifest, unreadable FROM runs")))
        return state_of(q.lastError());
    while (q.next())
        listed[q.value(0).toString().toStdString()] = !q.value(1).toString().isEmpty();
    if (q.lastError().isValid())
        return state_of(q.lastError());
    return {};
}

// The write lock, taken at once rather than on the first write: two instances reading first and then
// both wanting to write would otherwise find each other's snapshot stale without waiting.
[[nodiscard]] IndexState begin(const QSqlDatabase& db) {
    return run_statement(db, QStringLiteral("BEGIN IMMEDIATE"));
}

[[nodiscard]] IndexState commit(const QSqlDatabase& db) {
    const IndexState state = run_statement(db, QStringLiteral("COMMIT"));
    if (faulty(state))
        (void)run_statement(db, QStringLiteral("ROLLBACK"));
    return state;
}

[[nodiscard]] IndexState roll_back(const QSqlDatabase& db, IndexState state) {
    (void)run_statement(db, QStringLiteral("ROLLBACK"));
    return state;
}

// Closes and forgets the connection `name`; no handle to it may be left.
void drop_connection(const QString& name) {
    if (!QSqlDatabase::contains(name))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

// The meta table's value of `key`; "" when there is none or it can't be read.
[[nodiscard]] QString meta_value(const QSqlDatabase& db, const QString& key) {
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT value FROM meta WHERE key = ?"));
    q.addBindValue(key);
    return q.exec() && q.next() ? q.value(0).toString() : QString();
}

constexpr const char* MARKER_KEY = "marker";

} // namespace

std::filesystem::path default_index_path(const std::filesystem::path& root) {
    const QByteArray hash = QCryptographicHash::hash(root_text(root).toUtf8(), QCryptographicHash::Sha256);
    return fs_path(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation)) /
           ("history_index_" + hash.toHex().left(16).toStdString() + ".sqlite");
}

MarkerMemory index_marker_memory(std::filesystem::path database, std::filesystem::path root) {
    return {
        [database, root] { return HistoryIndex(database, root).seen_marker(); },
        [database, root](const std::string& id) { (void)HistoryIndex(database, root).remember_marker(id); }};
}

HistoryIndex::HistoryIndex(std::filesystem::path database, std::filesystem::path root)
    : database_(std::move(database)), root_(std::move(root)) {
    static std::atomic<int> count{0};
    connection_ = QStringLiteral("history_index_%1").arg(++count);
}

HistoryIndex::~HistoryIndex() {
    close();
}

void HistoryIndex::close() {
    if (QSqlDatabase::contains(connection_)) {
        {
            QSqlDatabase db = QSqlDatabase::database(connection_, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(connection_);
    }
    open_ = false;
    readable_ = false;
}

IndexSync HistoryIndex::sync() {
    IndexSync result;
    close();
    // An empty mount point, or another folder, at the history's path would drop every run from the
    // index and show every machine due: the folder is read only as the history this PC saw there. The
    // memory is looked at without waiting (a lock that keeps it out is waited for by the sync itself).
    const std::string seen = seen_marker(0);
    const MarkerRead marker = read_history_marker(root_);
    if (const std::string mismatch = marker_mismatch(marker, seen); !mismatch.empty()) {
        result.error = "The history's folder " + path_text(root_) + " is not reachable: " + mismatch +
                       " Its runs are shown again once it is back.";
        return result;
    }
    // The folder first: it is the truth, and reading it takes no lock on the index.
    std::set<std::string> on_disk;
    for (const std::filesystem::path& manifest : manifests_under(root_))
        on_disk.insert(relative_text(manifest, root_));
    Parsed parsed;
    IndexState state = sync_file(on_disk, parsed, result);
    if (state.fault == IndexFault::damaged)
        state = repair(state, on_disk, parsed, result);
    if (!faulty(state)) {
        result.ok = true;
        if (!marker.id.empty() && marker.id != seen)
            (void)remember_marker(marker.id); // not kept this time: the next sync keeps it
        return result;
    }
    const IndexState memory = sync_in_memory(on_disk, parsed, result);
    if (faulty(memory)) {
        close();
        result.error = "The history's runs can't be listed: an index in memory is " + memory.words + ".";
        return result;
    }
    result.ok = true;
    result.in_memory = true;
    result.note = "The history's index " + path_text(database_) + " is " + state.words +
                  "; the runs shown are read from the folder, and the index is left as it is.";
    return result;
}

std::string HistoryIndex::seen_marker(int wait_ms) const {
    if (!QFileInfo(qt_path(database_)).isFile())
        return {};
    const QString name = connection_ + QStringLiteral("_marker");
    QString id;
    if (!faulty(open_index(name, qt_path(database_)))) {
        const QSqlDatabase db = QSqlDatabase::database(name, false);
        if (wait_ms != INDEX_BUSY_MS)
            (void)run_statement(db, QStringLiteral("PRAGMA busy_timeout = %1").arg(wait_ms));
        if (meta_value(db, QStringLiteral("root")) == root_text(root_))
            id = meta_value(db, QString::fromLatin1(MARKER_KEY));
    }
    drop_connection(name);
    return id.toStdString();
}

std::string HistoryIndex::remember_marker(const std::string& id) const {
    std::error_code ec;
    std::filesystem::create_directories(database_.parent_path(), ec);
    if (ec)
        return "its folder can't be made (" + ec.message() + ")";
    const QString name = connection_ + QStringLiteral("_marker");
    IndexState state = open_index(name, qt_path(database_));
    if (!faulty(state)) {
        const QSqlDatabase db = QSqlDatabase::database(name, false);
        state = [&]() -> IndexState {
            IndexState checked = check_index(db, root_text(root_));
            if (faulty(checked))
                return checked;
            if (IndexState begun = begin(db); faulty(begun))
                return begun;
            // Another instance may be making it at this moment: made under the write lock, as a sync does.
            if (checked.empty) {
                if (checked = check_index(db, root_text(root_)); faulty(checked))
                    return roll_back(db, checked);
                if (checked.empty)
                    if (IndexState made = create_index(db, root_text(root_)); faulty(made))
                        return roll_back(db, made);
            }
            QSqlQuery q(db);
            q.prepare(QStringLiteral("INSERT OR REPLACE INTO meta (key, value) VALUES (?, ?)"));
            q.addBindValue(QString::fromLatin1(MARKER_KEY));
            q.addBindValue(text(id));
            if (!q.exec())
                return roll_back(db, state_of(q.lastError()));
            return commit(db);
        }();
    }
    drop_connection(name);
    return state.words;
}

IndexState HistoryIndex::sync_file(const std::set<std::string>& on_disk, Parsed& parsed, IndexSync& result) {
    close();
    std::error_code ec;
    std::filesystem::create_directories(database_.parent_path(), ec);
    if (ec)
        return {IndexFault::other, "not usable: its folder can't be made (" + ec.message() + ")", false};
    if (IndexState state = open_index(connection_, qt_path(database_)); faulty(state))
        return state;
    open_ = true;
    {
        const QSqlDatabase db = QSqlDatabase::database(connection_, false);
        IndexState state = check_index(db, root_text(root_));
        if (faulty(state))
            return state;
        prefer_wal(db);
        if (state.empty) {
            // Another instance may be making it at this moment: the check again, under the write lock.
            if (state = begin(db); faulty(state))
                return state;
            if (state = check_index(db, root_text(root_)); faulty(state))
                return roll_back(db, state);
            if (state.empty) {
                if (state = create_index(db, root_text(root_)); faulty(state))
                    return roll_back(db, state);
                result.rebuilt = true;
            }
            if (state = commit(db); faulty(state))
                return state;
        }
    }
    readable_ = true;
    return bring_up_to_date(on_disk, parsed, result);
}

IndexState HistoryIndex::repair(IndexState damage, const std::set<std::string>& on_disk, Parsed& parsed,
                                IndexSync& result) {
    close();
    QLockFile lock(qt_path(database_) + QStringLiteral(".lock"));
    if (!lock.tryLock(INDEX_BUSY_MS)) {
        if (lock.error() == QLockFile::LockFailedError)
            return {IndexFault::in_use, "being set aside by another instance of this program", false};
        return {IndexFault::other, damage.words + ", and can't be set aside (its lock file can't be made)",
                false};
    }
    // Another instance may have set it aside and rebuilt it meanwhile.
    if (IndexState state = open_index(connection_, qt_path(database_)); faulty(state))
        return state;
    open_ = true;
    const IndexState again = check_index(QSqlDatabase::database(connection_, false), root_text(root_));
    close();
    if (!faulty(again))
        return sync_file(on_disk, parsed, result);
    if (again.fault != IndexFault::damaged)
        return again;
    const SetAside aside = set_aside(database_);
    if (!aside.failure.empty())
        return {IndexFault::other, again.words + ", and can't be set aside (" + aside.failure + ")", false};
    IndexState state = sync_file(on_disk, parsed, result);
    if (!faulty(state)) {
        result.rebuilt = true;
        result.note = "The history's index was " + again.words + "; it has been set aside as " +
                      path_text(aside.to) + " and rebuilt from the folder.";
    }
    return state;
}

IndexState HistoryIndex::sync_in_memory(const std::set<std::string>& on_disk, Parsed& parsed,
                                        IndexSync& result) {
    std::vector<IndexedRun> seed;
    bool seeded = false;
    if (readable_) {
        // Readers never wait in WAL mode; in another mode a lock that kept the sync out keeps this out
        // too, and the wait has been spent already.
        (void)run_statement(QSqlDatabase::database(connection_, false),
                            QStringLiteral("PRAGMA busy_timeout = 0"));
        std::string failure;
        seed = select({}, {}, &failure);
        seeded = failure.empty();
        if (!seeded)
            seed.clear();
    }
    close();
    if (IndexState state = open_index(connection_, QStringLiteral(":memory:")); faulty(state))
        return state;
    open_ = true;
    const QSqlDatabase db = QSqlDatabase::database(connection_, false);
    if (IndexState state = begin(db); faulty(state))
        return state;
    if (IndexState state = create_index(db, root_text(root_)); faulty(state))
        return roll_back(db, state);
    for (const IndexedRun& run : seed)
        if (IndexState state = insert(db, run); faulty(state))
            return roll_back(db, state);
    if (IndexState state = commit(db); faulty(state))
        return state;
    result.rebuilt = !seeded;
    return bring_up_to_date(on_disk, parsed, result);
}

IndexState HistoryIndex::bring_up_to_date(const std::set<std::string>& on_disk, Parsed& parsed,
                                          IndexSync& result) {
    const QSqlDatabase db = QSqlDatabase::database(connection_, false);
    std::map<std::string, bool> listed; // manifest: unreadable
    // A manifest that couldn't be read is read again: it may have been caught while being written.
    const auto wanted = [&](const std::string& manifest) {
        const auto at = listed.find(manifest);
        return at == listed.end() || at->second;
    };
    const auto parse = [&](const std::string& manifest) -> const IndexedRun& {
        auto at = parsed.find(manifest);
        if (at == parsed.end())
            at = parsed.emplace(manifest, run_of(root_, manifest)).first;
        return at->second;
    };
    if (IndexState state = read_listed(db, listed); faulty(state))
        return state;
    bool changes = false;
    for (const auto& [manifest, unreadable] : listed)
        changes = changes || unreadable || on_disk.count(manifest) == 0;
    for (const std::string& manifest : on_disk)
        if (wanted(manifest)) {
            (void)parse(manifest); // before the write lock, so that it is held for the inserts alone
            changes = true;
        }
    if (!changes)
        return {};

    if (IndexState state = begin(db); faulty(state))
        return state;
    // Listed again under the lock: another instance may have brought it up to date meanwhile.
    if (IndexState state = read_listed(db, listed); faulty(state))
        return roll_back(db, state);
    int added = 0;
    int removed = 0;
    for (const auto& [manifest, unreadable] : listed)
        if (unreadable || on_disk.count(manifest) == 0) {
            if (IndexState state = remove(db, manifest); faulty(state))
                return roll_back(db, state);
            removed += on_disk.count(manifest) == 0 ? 1 : 0;
        }
    for (const std::string& manifest : on_disk)
        if (wanted(manifest)) {
            if (IndexState state = insert(db, parse(manifest)); faulty(state))
                return roll_back(db, state);
            added += listed.count(manifest) == 0 ? 1 : 0;
        }
    if (IndexState state = commit(db); faulty(state))
        return state;
    result.added = added;
    result.removed = removed;
    return {};
}

std::vector<IndexedRun> HistoryIndex::select(const QString& where, const QString& key,
                                             std::string* failure) const {
    std::vector<IndexedRun> runs;
    const auto failed = [&](const QSqlQuery& q) {
        if (failure != nullptr && failure->empty())
            *failure = state_of(q.lastError()).words;
    };
    if (!open_) {
        if (failure != nullptr)
            *failure = "not open";
        return runs;
    }
    QSqlDatabase db = QSqlDatabase::database(connection_);
    const QString filter = where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral(
                  "SELECT id, manifest, machine_key, machine, date, operator, probe_serial, calibration_due, "
                  "plan, criterion, limit_percent, verdict, unreadable FROM runs") +
              filter + QStringLiteral(" ORDER BY machine_key, date, manifest"));
    if (!key.isNull())
        q.addBindValue(key);
    if (!q.exec()) {
        failed(q);
        return runs;
    }
    std::map<qlonglong, std::size_t> by_id;
    while (q.next()) {
        IndexedRun r;
        r.manifest = q.value(1).toString().toStdString();
        r.machine_key = q.value(2).toString().toStdString();
        RunSummary& s = r.summary;
        s.machine = q.value(3).toString().toStdString();
        s.date = q.value(4).toString().toStdString();
        s.operator_name = q.value(5).toString().toStdString();
        s.probe_serial = q.value(6).toString().toStdString();
        s.calibration_due = q.value(7).toString().toStdString();
        s.plan = q.value(8).toString().toStdString();
        s.criterion = q.value(9).toString().toStdString();
        s.limit_percent = real_of(q.value(10));
        s.verdict = q.value(11).toString().toStdString();
        r.unreadable = q.value(12).toString().toStdString();
        by_id[q.value(0).toLongLong()] = runs.size();
        runs.push_back(std::move(r));
    }
    if (q.lastError().isValid())
        failed(q);
    const QString run_filter =
        where.isEmpty()
            ? QString()
            : QStringLiteral(" WHERE run_id IN (SELECT id FROM runs WHERE ") + where + QStringLiteral(")");
    QSqlQuery f(db);
    f.setForwardOnly(true);
    f.prepare(QStringLiteral("SELECT run_id, kind, plane, percent, expanded FROM figures") + run_filter +
              QStringLiteral(" ORDER BY rowid"));
    if (!key.isNull())
        f.addBindValue(key);
    const bool f_run = f.exec();
    if (f_run)
        while (f.next()) {
            const auto at = by_id.find(f.value(0).toLongLong());
            if (at == by_id.end())
                continue;
            RunSummary& s = runs[at->second].summary;
            const QString kind = f.value(1).toString();
            std::vector<PlaneFigure>& into = kind == QLatin1String("worst")      ? s.worst
                                             : kind == QLatin1String("as_found") ? s.as_found
                                                                                 : s.as_left;
            into.push_back({f.value(2).toString().toStdString(), real_of(f.value(3)), real_of(f.value(4))});
        }
    if (!f_run || f.lastError().isValid())
        failed(f);
    QSqlQuery g(db);
    g.setForwardOnly(true);
    g.prepare(QStringLiteral("SELECT run_id, role, name, size, sha256 FROM files") + run_filter +
              QStringLiteral(" ORDER BY rowid"));
    if (!key.isNull())
        g.addBindValue(key);
    const bool g_run = g.exec();
    if (g_run)
        while (g.next()) {
            const auto at = by_id.find(g.value(0).toLongLong());
            if (at != by_id.end())
                runs[at->second].files.push_back(
                    {g.value(1).toString().toStdString(), g.value(2).toString().toStdString(),
                     g.value(3).toLongLong(), g.value(4).toString().toStdString()});
        }
    if (!g_run || g.lastError().isValid())
        failed(g);
    return runs;
}

std::vector<IndexedRun> HistoryIndex::runs() const {
    return select({}, {});
}

std::vector<IndexedRun> HistoryIndex::runs_of(const std::string& machine_key) const {
    return select(QStringLiteral("machine_key = ?"), text(machine_key));
}

std::vector<std::string> HistoryIndex::machine_names() const {
    std::vector<std::string> names;
    if (!open_)
        return names;
    QSqlQuery q(QSqlDatabase::database(connection_));
    // The latest run's spelling of each machine.
    if (!q.exec(QStringLiteral(
            "SELECT machine FROM runs r WHERE unreadable = '' AND date = (SELECT MAX(date) FROM runs "
            "WHERE machine_key = r.machine_key AND unreadable = '') GROUP BY machine_key "
            "ORDER BY machine_key")))
        return names;
    while (q.next())
        names.push_back(q.value(0).toString().toStdString());
    return names;
}
