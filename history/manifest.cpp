/*
 * Turns a run's manifest into JSON and back, and reads one from disk. Reading is strict about what
 * identifies the manifest and its files, and lenient about descriptive fields, which fall back to
 * an empty text or NaN. read_manifest only fetches the bytes within its limits and leaves the
 * judging to read_manifest_json; both answer with either a manifest or a refusal in words. A key
 * written by manifest_json must be read under the same name, as nothing else ties the two
 * together.
 */
#include "manifest.h"

#include "folder_file.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <cmath>
#include <string_view>

namespace {

constexpr const char* FORMAT = "alignment history manifest";
constexpr int VERSION = 1;

[[nodiscard]] QString text(const std::string& s) {
    return QString::fromStdString(s);
}

[[nodiscard]] std::string string_of(const QJsonObject& o, const char* key) {
    return o.value(QLatin1String(key)).toString().toStdString();
}

// A number, or null where it isn't finite (JSON has no NaN).
[[nodiscard]] QJsonValue number(double value) {
    return std::isfinite(value) ? QJsonValue(value) : QJsonValue();
}

// The counterpart of number(): null, a missing key or a value of another type becomes NaN, so an
// unknown figure survives the round trip and isn't mistaken for 0.
[[nodiscard]] double number_of(const QJsonObject& o, const char* key) {
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isDouble() ? v.toDouble() : std::nan("");
}

// A file's size: a whole number of bytes that a double holds exactly, or nothing.
[[nodiscard]] std::optional<std::int64_t> size_of(const QJsonValue& value) {
    constexpr double LARGEST = 9007199254740992.0; // 2^53
    if (!value.isDouble())
        return std::nullopt;
    const double size = value.toDouble();
    // Written as a negated range so that a NaN would fail it too, and tested before the cast,
    // which is undefined for a value out of range. 48213 passes; 48213.5 and -1 don't.
    if (!(size >= 0.0 && size <= LARGEST) || std::floor(size) != size)
        return std::nullopt;
    return static_cast<std::int64_t>(size);
}

[[nodiscard]] QJsonArray figures_json(const std::vector<PlaneFigure>& figures) {
    QJsonArray a;
    for (const PlaneFigure& f : figures)
        a.append(QJsonObject{
            {"plane", text(f.plane)}, {"percent", number(f.percent)}, {"expanded", number(f.expanded)}});
    return a;
}

// A value that is missing or no array gives an empty list, not a refusal.
[[nodiscard]] std::vector<PlaneFigure> figures_of(const QJsonValue& value) {
    std::vector<PlaneFigure> figures;
    for (const QJsonValue& v : value.toArray()) {
        const QJsonObject o = v.toObject();
        figures.push_back({string_of(o, "plane"), number_of(o, "percent"), number_of(o, "expanded")});
    }
    return figures;
}

} // namespace

// The machine is written twice, at the top and inside the run; read_manifest_json takes the one
// inside the run. JSON numbers are doubles, hence the cast of the size, exact up to the limit that
// size_of accepts.
QByteArray manifest_json(const Manifest& manifest) {
    const RunSummary& r = manifest.run;
    const QJsonObject run{{"machine", text(r.machine)},
                          {"date", text(r.date)},
                          {"operator", text(r.operator_name)},
                          {"probe_serial", text(r.probe_serial)},
                          {"calibration_due", text(r.calibration_due)},
                          {"plan", text(r.plan)},
                          {"criterion", text(r.criterion)},
                          {"limit_percent", number(r.limit_percent)},
                          {"verdict", text(r.verdict)},
                          {"worst", figures_json(r.worst)},
                          {"as_found", figures_json(r.as_found)},
                          {"as_left", figures_json(r.as_left)}};
    QJsonArray files;
    for (const ManifestFile& f : manifest.files)
        files.append(QJsonObject{{"role", text(f.role)},
                                 {"name", text(f.name)},
                                 {"size", static_cast<double>(f.size)},
                                 {"sha256", text(f.sha256)}});
    const QJsonObject root{
        {"format", QLatin1String(FORMAT)},     {"version", VERSION}, {"machine", text(r.machine)},
        {"saved_by", text(manifest.saved_by)}, {"run", run},         {"files", files}};
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

ManifestRead read_manifest_json(const QByteArray& json) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (doc.isNull())
        return {std::nullopt, "no JSON: " + error.errorString().toStdString() + " at offset " +
                                  std::to_string(error.offset)};
    const QJsonObject root = doc.object();
    // The format is tested before the version, so a foreign JSON file isn't described as a
    // manifest of another version. A document that is an array gives an empty object and is
    // refused here as well.
    if (root.value(QLatin1String("format")).toString() != QLatin1String(FORMAT))
        return {std::nullopt, "not a history manifest"};
    // A version that is missing or no whole number reads as 0 and is refused.
    if (root.value(QLatin1String("version")).toInt() != VERSION)
        return {std::nullopt, "a manifest of another version (" +
                                  std::to_string(root.value(QLatin1String("version")).toInt()) + ")"};
    Manifest m;
    m.saved_by = string_of(root, "saved_by");
    const QJsonObject run = root.value(QLatin1String("run")).toObject();
    RunSummary& r = m.run;
    r.machine = string_of(run, "machine");
    r.date = string_of(run, "date");
    r.operator_name = string_of(run, "operator");
    r.probe_serial = string_of(run, "probe_serial");
    r.calibration_due = string_of(run, "calibration_due");
    r.plan = string_of(run, "plan");
    r.criterion = string_of(run, "criterion");
    r.limit_percent = number_of(run, "limit_percent");
    r.verdict = string_of(run, "verdict");
    r.worst = figures_of(run.value(QLatin1String("worst")));
    r.as_found = figures_of(run.value(QLatin1String("as_found")));
    r.as_left = figures_of(run.value(QLatin1String("as_left")));
    // The only two fields of the run that must be there; the others may be empty.
    if (r.machine.empty() || r.date.empty())
        return {std::nullopt, "a manifest without its machine or date"};
    for (const QJsonValue& v : root.value(QLatin1String("files")).toArray()) {
        const QJsonObject o = v.toObject();
        const std::optional<std::int64_t> size = size_of(o.value(QLatin1String("size")));
        // Built before the size is judged so that the refusal can name the file. One bad entry
        // refuses the whole manifest, so a run never appears with part of its files left out
        // unnoticed.
        ManifestFile f{string_of(o, "role"), string_of(o, "name"), size.value_or(0), string_of(o, "sha256")};
        if (!size)
            return {std::nullopt, "a file size that is no number of bytes (\"" + f.name + "\")"};
        // A name is a file of the machine's folder, never a path elsewhere.
        if (f.name.empty() || f.name.find_first_of(std::string_view("/\\:\0", 4)) != std::string::npos ||
            f.name == "." || f.name == "..")
            return {std::nullopt, "a file name that is no plain file name (\"" + f.name + "\")"};
        m.files.push_back(std::move(f));
    }
    return {std::move(m), {}};
}

// Made absolute first because a relative path may have too few parts: "m/x.manifest.json" would
// leave an empty history folder after two steps up. The folder found this way is the one
// read_folder_file is given as the base for the path.
ManifestRead read_manifest(const std::filesystem::path& path) {
    std::error_code ignored;
    const std::filesystem::path history =
        std::filesystem::absolute(path, ignored).parent_path().parent_path();
    const FolderFileRead read = read_folder_file(history, path, MANIFEST_MAX_BYTES);
    if (!read.bytes)
        return {std::nullopt, read.refusal};
    return read_manifest_json(*read.bytes);
}

std::string sha256_hex(const QByteArray& bytes) {
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().toStdString();
}
