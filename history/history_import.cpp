/*
 * Takes a folder of older run files into the history store and says of each file what became of
 * it. import_folder first sorts them by name and kind: files stamped as reports are gathered by
 * stem in `reports`, other CSVs are read as run records into `records`, and the rest is refused.
 * Only then, with all records known, is each report paired with the latest record begun by the
 * time it was saved, and stored with it. Records that no report took are stored alone at the end.
 */
#include "history_import.h"

#include "acceptance.h"
#include "csv_record.h"
#include "folder_file.h"
#include "path_text.h"
#include "qt_path.h"
#include "record_reader.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <system_error>

namespace {

struct ReadRecord {
    std::filesystem::path path;
    RunSummary summary; ///< without worst figures and verdict
    QDateTime first;    ///< its first event's time
    bool paired = false;
};

struct ReportGroup {
    std::map<std::string, std::filesystem::path> files; ///< by role
    QDateTime saved;                                    ///< from the stem's stamp
    std::string text;                                   ///< its CSV's
    // First the reason the file couldn't be read, later the one read_report_csv gives. It is empty
    // too when the report has no CSV, so that case is told from `files`.
    std::string refusal;                                ///< why its CSV can't be read
};

// How the CSV's rows are weighed: by a configured criterion, or every complete row's vector magnitude.
struct Weighing {
    const char* percent_column = "machine_percent";
    const char* u_column = "machine_percent_expanded_u";
    double from_axial_strain = 0.0;
};

// A record keeps only the criterion's label, so the configured criterion is found by that text.
// When none matches, the defaults of Weighing stand and no row is left out for its axial strain.
[[nodiscard]] Weighing weighing_of(const std::string& criterion,
                                   const std::vector<AcceptanceCriterion>& criteria) {
    Weighing w;
    for (const AcceptanceCriterion& c : criteria)
        if (criterion_label(c) == criterion) {
            w.from_axial_strain = c.from_axial_strain;
            if (c.measure == BendingMeasure::largest_gauge_deviation) {
                w.percent_column = "machine_gauge_percent";
                w.u_column = "machine_gauge_percent_expanded_u";
            }
        }
    return w;
}

// The first 19 characters are the date and time to the second; a fraction or an offset after them
// is cut off. The result is local time, as report_stamp's is, so the two can be compared.
[[nodiscard]] QDateTime local_time(const std::string& iso) {
    return QDateTime::fromString(QString::fromStdString(iso.substr(0, 19)), Qt::ISODate);
}

// "Fatigue tests (5.00 %)": 5.
[[nodiscard]] double limit_in(const std::string& criterion) {
    // The last bracket counts, so the name before it may hold others. In "Fatigue tests (5.00 %)"
    // `open` is 14 and the size 22, so substr takes 22 - 14 - 4 = 4 characters from 15: "5.00".
    // The size test keeps that count from going below zero. A label without a limit gives NaN.
    const std::size_t open = criterion.rfind('(');
    if (open == std::string::npos || criterion.size() < open + 4 ||
        criterion.compare(criterion.size() - 3, 3, " %)") != 0)
        return std::nan("");
    bool ok = false;
    const double limit =
        QString::fromStdString(criterion.substr(open + 1, criterion.size() - open - 4)).toDouble(&ok);
    return ok ? limit : std::nan("");
}

// Every entry of `folder` that isn't a folder, sorted; a link, a FIFO or a device among them too.
[[nodiscard]] std::vector<std::filesystem::path> non_folders_in(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> found;
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        if (folder_entry(folder, it->path()).kind != EntryKind::folder)
            found.push_back(it->path());
    std::sort(found.begin(), found.end());
    return found;
}

// The record's summary from its bytes (read bounded from the folder), or why not.
[[nodiscard]] std::optional<ReadRecord> record_summary(const std::filesystem::path& path,
                                                       const QByteArray& bytes,
                                                       const std::vector<int>& channels,
                                                       std::string& refusal) {
    // The events taken as they are read, none kept: a record's length costs no memory beyond its bytes.
    ReadRecord r{path, {}, {}};
    bool any = false;
    TextSource source(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    const RecordRead read = read_record_from(source, path_text(path), channels, [&](RecordedEvent&& e) {
        const RecordEvent& ev = e.event;
        if (!any)
            r.first = local_time(ev.time);
        any = true;
        // Here and in the fields below, a later event's value replaces an earlier one unless it is
        // empty, so a machine named only in the first event is kept.
        if (!ev.subject.machine.empty())
            r.summary.machine = ev.subject.machine;
        if (!ev.subject.operator_name.empty())
            r.summary.operator_name = ev.subject.operator_name;
        if (!ev.subject.probe_serial.empty())
            r.summary.probe_serial = ev.subject.probe_serial;
        if (!ev.subject.probe_calibration_due.empty())
            r.summary.calibration_due = ev.subject.probe_calibration_due;
        if (!ev.plan.empty())
            r.summary.plan = ev.plan;
        if (!ev.criterion.empty())
            r.summary.criterion = ev.criterion;
        // Ends as the last event's time; a report that takes the record puts its own stamp in its
        // place.
        r.summary.date = ev.time;
        return std::optional<std::string>();
    });
    if (!read.reading) {
        refusal = read.refusal;
        return std::nullopt;
    }
    if (!any) {
        refusal = path_text(path.filename()) + ": a record without events";
        return std::nullopt;
    }
    if (r.summary.machine.empty()) {
        refusal = path_text(path.filename()) + ": a record that names no machine";
        return std::nullopt;
    }
    r.summary.limit_percent = limit_in(r.summary.criterion);
    r.summary.verdict = VERDICT_NOT_STATED;
    return r;
}

// The report CSV's worst machine bending per plane, or why not.
[[nodiscard]] std::string read_report_csv(const std::string& text, const Weighing& weighing,
                                          std::vector<PlaneFigure>& worst) {
    std::vector<std::string> header;
    std::size_t at = 0;
    int line = 0;
    std::size_t plane_column = 0;
    std::size_t percent_column = 0;
    std::size_t u_column = 0;
    std::size_t axial_column = 0;
    while (at < text.size()) {
        const CsvRecord record = read_csv_record(text, at);
        ++line;
        if (!record.error.empty())
            return "line " + std::to_string(line) + ": " + record.error;
        at = record.end;
        if (header.empty()) {
            header = record.fields;
            // std::find gives end() for a missing name, so the index is then header.size(), which
            // the test below takes as not found.
            const auto column = [&](const char* name) {
                return static_cast<std::size_t>(std::find(header.begin(), header.end(), name) -
                                                header.begin());
            };
            plane_column = column("plane");
            percent_column = column(weighing.percent_column);
            u_column = column(weighing.u_column);
            axial_column = column("axial_mean");
            if (plane_column == header.size() || percent_column == header.size() ||
                u_column == header.size() || axial_column == header.size())
                return "line 1: no report CSV (no plane, axial_mean, " +
                       std::string(weighing.percent_column) + " and " + weighing.u_column + " columns)";
            continue;
        }
        // The column indexes come from the header, so a row of another length is refused before
        // its cells are reached by them.
        if (record.fields.size() != header.size())
            return "line " + std::to_string(line) + ": " + std::to_string(record.fields.size()) +
                   " cells, not " + std::to_string(header.size());
        bool ok = false;
        const double percent = QString::fromStdString(record.fields[percent_column]).toDouble(&ok);
        if (!ok)
            continue; // a row missing a capture
        const double axial = QString::fromStdString(record.fields[axial_column]).toDouble(&ok);
        // The sign doesn't matter: with a bound of 500, a row at -620 is weighed and one at -480
        // is skipped.
        if (!ok || std::fabs(axial) < weighing.from_axial_strain)
            continue;
        const double u = QString::fromStdString(record.fields[u_column]).toDouble(&ok);
        // An unreadable `u` cell becomes NaN and the row still counts, unlike an unreadable
        // percent or axial cell.
        const PlaneFigure f{record.fields[plane_column], percent, ok ? u : std::nan("")};
        // Keeps one figure per plane, in order of first appearance. Rows of 3.1, 4.2 and 4.2 leave
        // the first 4.2 with its own u, since only a larger percent replaces what is there.
        auto it = std::find_if(worst.begin(), worst.end(),
                               [&](const PlaneFigure& w) { return w.plane == f.plane; });
        if (it == worst.end())
            worst.push_back(f);
        else if (f.percent > it->percent)
            *it = f;
    }
    // Only empty text gets here without a header; a header with no rows is accepted and leaves
    // `worst` empty.
    if (header.empty())
        return "an empty file";
    return {};
}

// "alignment_report_20270103_101500" or "alignment_report_20270103_101500_2": the stamp's time.
[[nodiscard]] QDateTime report_stamp(const std::string& stem) {
    const std::string prefix = "alignment_report_";
    // The prefix has 17 characters and the stamp 15, so a stem shorter than 32 can't match; what
    // follows them, such as "_2", is ignored. An invalid result tells import_folder that the file
    // is no report.
    if (stem.rfind(prefix, 0) != 0 || stem.size() < prefix.size() + 15)
        return {};
    return QDateTime::fromString(QString::fromStdString(stem.substr(prefix.size(), 15)),
                                 QStringLiteral("yyyyMMdd_HHmmss"));
}

} // namespace

std::vector<ImportedFile> import_folder(const HistoryStore& store, const std::filesystem::path& folder,
                                        const std::vector<int>& channels,
                                        const std::vector<AcceptanceCriterion>& criteria) {
    std::vector<ImportedFile> out;
    std::vector<ReadRecord> records;
    std::map<std::string, ReportGroup> reports; // by stem
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error))
        return {{folder, false, "unreadable: no such folder"}};
    for (const std::filesystem::path& path : non_folders_in(folder)) {
        const std::string stem = path_text(path.stem());
        const std::string extension = path_text(path.extension());
        // Outside input: only a regular file of the folder is read, bounded, or named with the reason.
        if (const FolderEntry entry = folder_entry(folder, path); entry.kind != EntryKind::file) {
            out.push_back({path, false, "unreadable: " + entry.words});
            continue;
        }
        // Tested before the record branch, as a report's CSV would otherwise be read as a run
        // record. A CSV whose stamp is no real time does go that way.
        if (report_stamp(stem).isValid() &&
            (extension == ".pdf" || extension == ".csv" || extension == ".xlsx")) {
            ReportGroup& group = reports[stem];
            group.saved = report_stamp(stem);
            group.files[extension.substr(1)] = path;
            // Only the CSV is read, for its figures. A refusal is kept for the loop over
            // `reports`, where it turns down the report's other files too.
            if (extension == ".csv") {
                const FolderFileRead read = read_folder_file(folder, path, RUN_FILE_MAX_BYTES);
                if (read.bytes)
                    group.text = read.bytes->toStdString();
                else
                    group.refusal = read.refusal;
            }
            continue;
        }
        if (extension != ".csv") {
            out.push_back({path, false, "unreadable: neither a run record nor a report"});
            continue;
        }
        const FolderFileRead read = read_folder_file(folder, path, RUN_FILE_MAX_BYTES);
        if (!read.bytes) {
            out.push_back({path, false, "unreadable: " + read.refusal});
            continue;
        }
        std::string refusal;
        if (std::optional<ReadRecord> record = record_summary(path, *read.bytes, channels, refusal))
            records.push_back(std::move(*record));
        else
            out.push_back({path, false, "unreadable: " + refusal});
    }
    const auto stored = [&](const std::vector<std::filesystem::path>& sources, const StoredRun& run) {
        for (const std::filesystem::path& source : sources)
            out.push_back(
                {source, run.ok, run.ok ? "kept in " + path_text(run.folder) : "not kept: " + run.failure});
    };
    for (auto& [stem, group] : reports) {
        std::vector<std::filesystem::path> sources;
        for (const auto& [role, path] : group.files)
            sources.push_back(path);
        // Points into `records`, which no longer grows from here on, so the pointer stays valid.
        ReadRecord* record = nullptr;
        for (ReadRecord& r : records)
            if (r.first.isValid() && r.first <= group.saved && (record == nullptr || r.first > record->first))
                record = &r;
        std::vector<PlaneFigure> worst;
        // Done even without a record, with the default weighing, so that an unreadable CSV is
        // named as the reason ahead of a missing record.
        if (group.refusal.empty() && group.files.count("csv") != 0)
            group.refusal = read_report_csv(
                group.text,
                weighing_of(record != nullptr ? record->summary.criterion : std::string(), criteria), worst);
        if (!group.refusal.empty() || group.files.count("csv") == 0) {
            const std::string why =
                group.files.count("csv") == 0 ? "a report without its CSV" : "its CSV, " + group.refusal;
            for (const std::filesystem::path& source : sources)
                out.push_back({source, false, "unreadable: " + why});
            continue;
        }
        if (record == nullptr) {
            for (const std::filesystem::path& source : sources)
                out.push_back({source, false,
                               "unreadable: no record of its run beside it, so its machine is not known"});
            continue;
        }
        record->paired = true;
        // A copy, because several reports can take the same record and each sets its own date and
        // figures.
        RunSummary summary = record->summary;
        summary.date = group.saved.toString(Qt::ISODate).toStdString();
        summary.worst = worst;
        std::vector<RunFile> files;
        for (const char* role : {"pdf", "csv", "xlsx"})
            if (group.files.count(role) != 0)
                files.push_back({group.files[role], role});
        // Stored along with the report but left out of `sources`, since the last loop accounts for
        // the records.
        files.push_back({record->path, "record"});
        stored(sources, store.add_run(summary, files));
    }
    for (const ReadRecord& r : records) {
        if (r.paired) {
            out.push_back({r.path, true, "kept with its reports"});
            continue;
        }
        // A record stored alone has no worst figures, and its verdict stays VERDICT_NOT_STATED.
        stored({r.path}, store.add_run(r.summary, {{r.path, "record"}}));
    }
    std::sort(out.begin(), out.end(),
              [](const ImportedFile& a, const ImportedFile& b) { return a.path < b.path; });
    return out;
}
