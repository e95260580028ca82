#include "history_index.h"

#include "file_check.h"
#include "machine_name.h"
#include "path_text.h"
#include "qt_path.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QVariant>

#include <atomic>
#include <cmath>
#include <map>
#include <set>

namespace {

constexpr const char* FORMAT = "alignment history index";
constexpr const char* VERSION = "1";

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

[[nodiscard]] std::string path_text_of(const std::filesystem::path& path) {
    return path_text(path);
}

// "<machine folder>/<name>.manifest.json" of a manifest under `root`.
[[nodiscard]] std::string relative_text(const std::filesystem::path& manifest,
                                        const std::filesystem::path& root) {
    return QDir(qt_path(root)).relativeFilePath(qt_path(manifest)).toStdString();
}

[[nodiscard]] std::string path_text_of_parent(const std::string& relative) {
    return relative.substr(0, relative.find('/'));
}

const char* const SCHEMA[] = {
    "CREATE TABLE meta (key TEXT PRIMARY KEY, value TEXT NOT NULL)",
    "CREATE TABLE runs (id INTEGER PRIMARY KEY, manifest TEXT NOT NULL UNIQUE, machine_key TEXT NOT NULL, "
    "machine TEXT NOT NULL, date TEXT NOT NULL, operator TEXT, probe_serial TEXT, calibration_due TEXT, plan "
    "TEXT, "
    "criterion TEXT, limit_percent REAL, verdict TEXT, unreadable TEXT NOT NULL)",
    "CREATE INDEX runs_by_machine ON runs (machine_key, date)",
    "CREATE TABLE figures (run_id INTEGER NOT NULL, kind TEXT NOT NULL, plane TEXT NOT NULL, percent REAL, "
    "expanded REAL)",
    "CREATE INDEX figures_by_run ON figures (run_id)",
    "CREATE TABLE files (run_id INTEGER NOT NULL, role TEXT NOT NULL, name TEXT NOT NULL, size INTEGER, "
    "sha256 TEXT)",
    "CREATE INDEX files_by_run ON files (run_id)",
};

} // namespace

std::filesystem::path default_index_path(const std::filesystem::path& root) {
    const QByteArray hash = QCryptographicHash::hash(root_text(root).toUtf8(), QCryptographicHash::Sha256);
    return fs_path(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation)) /
           ("history_index_" + hash.toHex().left(16).toStdString() + ".sqlite");
}

HistoryIndex::HistoryIndex(std::filesystem::path database, std::filesystem::path root)
    : database_(std::move(database)), root_(std::move(root)) {
    static std::atomic<int> count{0};
    connection_ = QStringLiteral("history_index_%1").arg(++count);
}

HistoryIndex::~HistoryIndex() {
    close();
}

bool HistoryIndex::open() {
    if (open_)
        return true;
    QDir().mkpath(qt_path(database_.parent_path()));
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection_);
    db.setDatabaseName(qt_path(database_));
    open_ = db.open();
    return open_;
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
}

bool HistoryIndex::create_schema() {
    QSqlDatabase db = QSqlDatabase::database(connection_);
    QSqlQuery q(db);
    db.transaction();
    for (const char* statement : SCHEMA)
        if (!q.exec(QString::fromLatin1(statement))) {
            db.rollback();
            return false;
        }
    q.prepare(QStringLiteral("INSERT INTO meta (key, value) VALUES (?, ?)"));
    for (const auto& [key, value] : {std::pair{QStringLiteral("format"), QString::fromLatin1(FORMAT)},
                                     std::pair{QStringLiteral("version"), QString::fromLatin1(VERSION)},
                                     std::pair{QStringLiteral("root"), root_text(root_)}}) {
        q.addBindValue(key);
        q.addBindValue(value);
        if (!q.exec()) {
            db.rollback();
            return false;
        }
    }
    return db.commit();
}

std::string HistoryIndex::foreign_reason() const {
    QSqlQuery q(QSqlDatabase::database(connection_));
    if (!q.exec(QStringLiteral("SELECT key, value FROM meta")))
        return "damaged or another program's (" + q.lastError().text().toStdString() + ")";
    std::map<QString, QString> meta;
    while (q.next())
        meta[q.value(0).toString()] = q.value(1).toString();
    if (meta[QStringLiteral("format")] != QLatin1String(FORMAT))
        return "another program's";
    if (meta[QStringLiteral("version")] != QLatin1String(VERSION))
        return "of another version";
    if (meta[QStringLiteral("root")] != root_text(root_))
        return "of another history folder";
    QSqlQuery check(QSqlDatabase::database(connection_));
    if (!check.exec(QStringLiteral("PRAGMA quick_check")) || !check.next() ||
        check.value(0).toString() != QLatin1String("ok"))
        return "damaged";
    return {};
}

bool HistoryIndex::add(const std::string& relative) {
    const std::filesystem::path path = root_ / fs_path(text(relative));
    const ManifestRead read = read_manifest(path);
    const std::string folder = path_text_of_parent(relative);
    RunSummary summary;
    std::vector<ManifestFile> files;
    std::string unreadable;
    if (read.manifest) {
        summary = read.manifest->run;
        files = read.manifest->files;
    } else {
        unreadable = read.refusal;
        summary.machine = folder;
        summary.date = QFileInfo(qt_path(path)).lastModified().toString(Qt::ISODate).toStdString();
    }
    QSqlDatabase db = QSqlDatabase::database(connection_);
    QSqlQuery q(db);
    q.prepare(
        QStringLiteral("INSERT INTO runs (manifest, machine_key, machine, date, operator, probe_serial, "
                       "calibration_due, plan, criterion, limit_percent, verdict, unreadable) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    for (const QVariant& v : {QVariant(text(relative)), QVariant(text(machine_key(summary.machine))),
                              QVariant(text(machine_shown(summary.machine))), QVariant(text(summary.date)),
                              QVariant(text(summary.operator_name)), QVariant(text(summary.probe_serial)),
                              QVariant(text(summary.calibration_due)), QVariant(text(summary.plan)),
                              QVariant(text(summary.criterion)), real(summary.limit_percent),
                              QVariant(text(summary.verdict)), QVariant(text(unreadable))})
        q.addBindValue(v);
    if (!q.exec())
        return false;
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
                return false;
        }
    QSqlQuery g(db);
    g.prepare(QStringLiteral("INSERT INTO files (run_id, role, name, size, sha256) VALUES (?, ?, ?, ?, ?)"));
    for (const ManifestFile& file : files) {
        g.addBindValue(id);
        g.addBindValue(text(file.role));
        g.addBindValue(text(file.name));
        g.addBindValue(static_cast<qlonglong>(file.size));
        g.addBindValue(text(file.sha256));
        if (!g.exec())
            return false;
    }
    return true;
}

IndexSync HistoryIndex::sync() {
    IndexSync result;
    const bool existed = QFile::exists(qt_path(database_));
    if (!open()) {
        result.error = "The history's index " + path_text_of(database_) + " can't be opened.";
        return result;
    }
    if (existed) {
        const std::string reason = foreign_reason();
        if (!reason.empty()) {
            close();
            QFile::remove(qt_path(database_));
            if (!open()) {
                result.error = "The history's index " + path_text_of(database_) + " can't be opened.";
                return result;
            }
            result.note = "The history's index was " + reason + "; it has been rebuilt from the folder.";
            result.rebuilt = true;
            if (!create_schema()) {
                result.error = "The history's index " + path_text_of(database_) + " can't be written.";
                return result;
            }
        }
    } else {
        result.rebuilt = true;
        if (!create_schema()) {
            result.error = "The history's index " + path_text_of(database_) + " can't be written.";
            return result;
        }
    }

    QSqlDatabase db = QSqlDatabase::database(connection_);
    std::set<std::string> on_disk;
    for (const std::filesystem::path& manifest : manifests_under(root_))
        on_disk.insert(relative_text(manifest, root_));
    std::set<std::string> listed;
    std::set<std::string> unreadable;
    {
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("SELECT manifest, unreadable FROM runs"))) {
            result.error = "The history's index can't be read: " + q.lastError().text().toStdString();
            return result;
        }
        while (q.next()) {
            const std::string manifest = q.value(0).toString().toStdString();
            listed.insert(manifest);
            if (!q.value(1).toString().isEmpty())
                unreadable.insert(manifest); // read again: it may have been caught while being written
        }
    }
    db.transaction();
    QSqlQuery drop(db);
    const auto remove = [&](const std::string& manifest) {
        for (const char* statement :
             {"DELETE FROM figures WHERE run_id IN (SELECT id FROM runs WHERE manifest = ?)",
              "DELETE FROM files WHERE run_id IN (SELECT id FROM runs WHERE manifest = ?)",
              "DELETE FROM runs WHERE manifest = ?"}) {
            drop.prepare(QString::fromLatin1(statement));
            drop.addBindValue(text(manifest));
            drop.exec();
        }
    };
    for (const std::string& manifest : listed)
        if (on_disk.count(manifest) == 0 || unreadable.count(manifest) != 0) {
            remove(manifest);
            if (on_disk.count(manifest) == 0)
                ++result.removed;
        }
    for (const std::string& manifest : on_disk)
        if (listed.count(manifest) == 0 || unreadable.count(manifest) != 0) {
            if (!add(manifest)) {
                db.rollback();
                result.error = "The history's index can't be written: " + db.lastError().text().toStdString();
                return result;
            }
            if (listed.count(manifest) == 0)
                ++result.added;
        }
    if (!db.commit()) {
        result.error = "The history's index can't be written: " + db.lastError().text().toStdString();
        return result;
    }
    result.ok = true;
    return result;
}

std::vector<IndexedRun> HistoryIndex::select(const QString& where, const QString& key) const {
    std::vector<IndexedRun> runs;
    if (!open_)
        return runs;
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
    if (!q.exec())
        return runs;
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
    if (f.exec())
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
    QSqlQuery g(db);
    g.setForwardOnly(true);
    g.prepare(QStringLiteral("SELECT run_id, role, name, size, sha256 FROM files") + run_filter +
              QStringLiteral(" ORDER BY rowid"));
    if (!key.isNull())
        g.addBindValue(key);
    if (g.exec())
        while (g.next()) {
            const auto at = by_id.find(g.value(0).toLongLong());
            if (at != by_id.end())
                runs[at->second].files.push_back(
                    {g.value(1).toString().toStdString(), g.value(2).toString().toStdString(),
                     g.value(3).toLongLong(), g.value(4).toString().toStdString()});
        }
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
