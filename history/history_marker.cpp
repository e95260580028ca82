/*
 * Builds the text of a history's marker, reads an id back out of such a text, and judges a folder
 * by comparing that id with the one remembered for it. A read ends as missing, refused with a
 * reason, or with an id, and marker_mismatch() treats these three differently. Nothing is written
 * or kept here: the caller stores the text and the id.
 */
#include "history_marker.h"

#include "folder_file.h"

#include <QDateTime>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>
#include <QSysInfo>

#include <array>

namespace {

// Written by history_marker_text() and looked for by id_of(), so changing either one makes markers
// already in folders unreadable.
constexpr const char* TITLE = "alignment history";
constexpr const char* ID_KEY = "id:";
constexpr int ID_DIGITS = 32;

constexpr const char* LOST = ": a share not mounted, or another folder?";

// Lowercase only, as toHex() writes it; an id with "A" to "F" is refused.
[[nodiscard]] bool is_id(const QString& text) {
    if (text.size() != ID_DIGITS)
        return false;
    for (const QChar c : text)
        if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
              (c >= QLatin1Char('a') && c <= QLatin1Char('f'))))
            return false;
    return true;
}

// The id of a marker's text; "" when it isn't one as this program writes it.
[[nodiscard]] std::string id_of(const QByteArray& bytes) {
    const QStringList lines = QString::fromUtf8(bytes).split(QLatin1Char('\n'));
    qsizetype first = 0;
    while (first < lines.size() && lines[first].trimmed().isEmpty())
        ++first;
    if (first == lines.size() || lines[first].trimmed() != QLatin1String(TITLE))
        return {};
    // The first line starting with the key decides: a malformed id there gives "" even if a good
    // one follows.
    for (const QString& line : lines) {
        const QString trimmed = line.trimmed();
        if (trimmed.startsWith(QLatin1String(ID_KEY))) {
            const QString id = trimmed.mid(QLatin1String(ID_KEY).size()).trimmed();
            return is_id(id) ? id.toStdString() : std::string();
        }
    }
    return {};
}

} // namespace

MarkerRead read_history_marker(const std::filesystem::path& root) {
    MarkerRead out;
    const std::filesystem::path path = root / HISTORY_MARKER_NAME;
    // Kept apart from a refusal, because only a missing marker can pass as a first use.
    if (folder_entry(root, path).kind == EntryKind::missing) {
        out.missing = true;
        return out;
    }
    const FolderFileRead in = read_folder_file(root, path, HISTORY_MARKER_MAX_BYTES);
    if (!in.bytes) {
        out.refusal = in.refusal;
        return out;
    }
    out.id = id_of(*in.bytes);
    if (out.id.empty())
        out.refusal = "not a marker as this program writes it";
    return out;
}

std::string marker_mismatch(const MarkerRead& there, const std::string& seen) {
    if (!there.refusal.empty())
        return "the history's marker file can't be taken (" + there.refusal + ")" + LOST;
    if (there.missing)
        return seen.empty() ? std::string() : std::string("the history's marker file is missing") + LOST;
    // With nothing remembered, whatever valid id is there is accepted.
    if (!seen.empty() && there.id != seen)
        return std::string("the history's marker file is another history's") + LOST;
    return {};
}

std::string new_marker_id() {
    // 32 / 8 = 4 words of 4 bytes, so 16 bytes, which toHex() turns into 32 digits.
    std::array<quint32, ID_DIGITS / 8> words{};
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    return QByteArray(reinterpret_cast<const char*>(words.data()), sizeof(words)).toHex().toStdString();
}

QByteArray history_marker_text(const std::string& id) {
    const QString text =
        QStringLiteral(
            "%1\n"
            "This folder is an alignment history: the reports and records of the lab's alignment\n"
            "verifications. The program saves into it only while this file is here as it found it.\n"
            "Keep it with the folder, never edit it.\n"
            "%2 %3\n"
            "made by: %4\n"
            "made on: %5\n")
            .arg(QLatin1String(TITLE), QLatin1String(ID_KEY), QString::fromStdString(id),
                 QSysInfo::machineHostName(), QDateTime::currentDateTimeUtc().toString(Qt::ISODate));
    return text.toUtf8();
}
