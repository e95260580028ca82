#pragma once
// Reading a written workbook the way a spreadsheet program does, with a reader that is not its
// writer: python3's openpyxl (Debian's python3-openpyxl), through read_workbook.py beside this file.
// Where python3 or openpyxl isn't there (the suite under Wine, which can't start the Linux python3)
// the callers skip what needs it; the file's own checks don't need it.

#include "file_bytes.h"
#include "pdf_reading.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <gtest/gtest.h>

#include <charconv>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace workbook_reading {
/// A cell as read back: empty, a number cell, a text cell, or anything else.
struct Cell {
    enum class Kind { empty, number, text, other } kind = Kind::empty;
    double number = 0.0;
    std::string text; ///< a text cell's text; another cell's form as the reader prints it

    [[nodiscard]] bool is_number(double value) const { return kind == Kind::number && number == value; }
    [[nodiscard]] bool is_text(const std::string& value) const { return kind == Kind::text && text == value; }
    [[nodiscard]] bool empty() const { return kind == Kind::empty; }
};

inline std::ostream& operator<<(std::ostream& out, const Cell& cell) {
    switch (cell.kind) {
    case Cell::Kind::empty:
        return out << "(empty)";
    case Cell::Kind::number:
        return out << "number " << cell.number;
    case Cell::Kind::text:
        return out << "text \"" << cell.text << "\"";
    case Cell::Kind::other:
        return out << "other " << cell.text;
    }
    return out;
}

using Row = std::vector<Cell>;

struct Sheet {
    std::string name;
    std::vector<Row> rows;

    /// The cell at `row`, `column` (from 0), empty beyond the sheet's end.
    [[nodiscard]] Cell at(std::size_t row, std::size_t column) const {
        if (row >= rows.size() || column >= rows[row].size())
            return {};
        return rows[row][column];
    }
};

using Workbook = std::vector<Sheet>;

/// The sheet of that name; fails the test and returns an empty one when there is none.
inline Sheet sheet(const Workbook& workbook, const std::string& name) {
    for (const Sheet& s : workbook) {
        if (s.name == name)
            return s;
    }
    ADD_FAILURE() << "no sheet \"" << name << "\"";
    return {};
}

/// Whether `python` starts and imports openpyxl.
inline bool imports_openpyxl(const QString& python) {
    QProcess process;
    process.start(python, {QStringLiteral("-c"), QStringLiteral("import openpyxl")});
    if (!process.waitForFinished(60000)) {
        process.kill();
        return false;
    }
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

/// A python3 that imports openpyxl: the one on the PATH, else the system's own (Debian's package is
/// for /usr/bin/python3, which a python installed beside it may come before on the PATH); checked once.
inline std::optional<QString> reader() {
    static const std::optional<QString> found = []() -> std::optional<QString> {
        std::vector<QString> candidates;
        if (const std::optional<QString> on_path = pdf_reading::tool(QStringLiteral("python3")))
            candidates.push_back(*on_path);
#ifndef _WIN32
        candidates.push_back(QStringLiteral("/usr/bin/python3"));
#endif
        for (const QString& python : candidates) {
            if (QFileInfo(python).isExecutable() && imports_openpyxl(python))
                return python;
        }
        return std::nullopt;
    }();
    return found;
}

inline Cell cell_of(const QJsonValue& value) {
    Cell cell;
    if (value.isNull())
        return cell;
    if (value.isString()) {
        cell.kind = Cell::Kind::text;
        cell.text = value.toString().toStdString();
        return cell;
    }
    const QJsonObject object = value.toObject();
    if (object.contains(QStringLiteral("number"))) {
        cell.kind = Cell::Kind::number;
        const std::string digits = object.value(QStringLiteral("number")).toString().toStdString();
        // "inf" and "nan" never come: a number cell can't hold them.
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), cell.number);
        EXPECT_TRUE(error == std::errc() && end == digits.data() + digits.size()) << digits;
        return cell;
    }
    cell.kind = Cell::Kind::other;
    cell.text = object.value(QStringLiteral("other")).toString().toStdString();
    return cell;
}

/// The workbook as openpyxl reads it; fails the test and returns nothing when it can't be read.
inline std::optional<Workbook> read(const QString& python, const std::filesystem::path& path) {
    const std::optional<std::string> json = pdf_reading::output_of(
        python, {QStringLiteral(ALIGNMENT_WORKBOOK_READER), pdf_reading::qt_path(path)});
    if (!json)
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(*json), &error);
    if (error.error != QJsonParseError::NoError || !document.isArray()) {
        ADD_FAILURE() << "the reader's output is not a JSON list: " << error.errorString().toStdString();
        return std::nullopt;
    }
    Workbook workbook;
    for (const QJsonValue& entry : document.array()) {
        const QJsonArray pair = entry.toArray();
        Sheet sheet{pair.at(0).toString().toStdString(), {}};
        for (const QJsonValue& row : pair.at(1).toArray()) {
            Row cells;
            for (const QJsonValue& value : row.toArray())
                cells.push_back(cell_of(value));
            sheet.rows.push_back(std::move(cells));
        }
        workbook.push_back(std::move(sheet));
    }
    return workbook;
}

/// A chart's series as its XML names it: its name and the references of its x and y cells.
struct ChartSeries {
    std::string name;
    std::string x;
    std::string y;
};

struct Chart {
    std::string title;
    std::vector<ChartSeries> series;
};

/// The workbook's charts, read from its chart parts; fails the test and returns nothing when they
/// can't be read.
inline std::optional<std::vector<Chart>> charts(const QString& python, const std::filesystem::path& path) {
    const std::optional<std::string> json =
        pdf_reading::output_of(python, {QStringLiteral(ALIGNMENT_WORKBOOK_READER), pdf_reading::qt_path(path),
                                        QStringLiteral("--charts")});
    if (!json)
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(*json));
    if (!document.isArray()) {
        ADD_FAILURE() << "the reader's charts are not a JSON list";
        return std::nullopt;
    }
    std::vector<Chart> result;
    for (const QJsonValue& entry : document.array()) {
        const QJsonArray pair = entry.toArray();
        Chart chart{pair.at(0).toString().toStdString(), {}};
        for (const QJsonValue& s : pair.at(1).toArray()) {
            const QJsonArray fields = s.toArray();
            chart.series.push_back({fields.at(0).toString().toStdString(),
                                    fields.at(1).toString().toStdString(),
                                    fields.at(2).toString().toStdString()});
        }
        result.push_back(std::move(chart));
    }
    return result;
}

/// The cells a one-column reference ("Figures!$C$2:$C$5", "'Machine and probe'!$D$2") names, top
/// down; fails the test and returns none when it is not such a reference.
inline std::vector<Cell> referenced(const Workbook& workbook, const std::string& reference) {
    const std::size_t bang = reference.rfind('!');
    if (bang == std::string::npos) {
        ADD_FAILURE() << "not a reference: " << reference;
        return {};
    }
    std::string name = reference.substr(0, bang);
    if (name.size() >= 2 && name.front() == '\'' && name.back() == '\'')
        name = name.substr(1, name.size() - 2);
    const auto corner = [](const std::string& text, std::size_t& column, std::size_t& row) {
        std::size_t i = 0;
        column = 0;
        row = 0;
        for (; i < text.size() && (text[i] == '$' || (text[i] >= 'A' && text[i] <= 'Z')); ++i) {
            if (text[i] != '$')
                column = column * 26 + static_cast<std::size_t>(text[i] - 'A' + 1);
        }
        for (; i < text.size(); ++i) {
            if (text[i] >= '0' && text[i] <= '9')
                row = row * 10 + static_cast<std::size_t>(text[i] - '0');
        }
        return column > 0 && row > 0;
    };
    const std::string cells = reference.substr(bang + 1);
    const std::size_t colon = cells.find(':');
    std::size_t first_column = 0, first_row = 0, last_column = 0, last_row = 0;
    const bool ok =
        corner(cells.substr(0, colon), first_column, first_row) &&
        corner(colon == std::string::npos ? cells : cells.substr(colon + 1), last_column, last_row);
    if (!ok || first_column != last_column || last_row < first_row) {
        ADD_FAILURE() << "not a one-column reference: " << reference;
        return {};
    }
    const Sheet s = sheet(workbook, name);
    std::vector<Cell> result;
    for (std::size_t row = first_row; row <= last_row; ++row)
        result.push_back(s.at(row - 1, first_column - 1));
    return result;
}

/// What holds for any workbook written, with or without a reader: there, a zip archive (an .xlsx is
/// one), and more than a trifle.
inline void expect_whole_workbook(const std::filesystem::path& path) {
    ASSERT_TRUE(std::filesystem::is_regular_file(path)) << path;
    const std::string bytes = file_bytes(path);
    EXPECT_EQ(bytes.substr(0, 4), std::string("PK\x03\x04", 4));
    EXPECT_GT(bytes.size(), 3000u);
}
} // namespace workbook_reading

#define SKIP_WITHOUT_OPENPYXL(workbook)                                                                      \
    if (!(workbook))                                                                                         \
    GTEST_SKIP() << "no python3 with openpyxl (Debian's python3-openpyxl) on the PATH or in /usr/bin "       \
                    "(under Wine the "                                                                       \
                    "Linux python3 can't be started): the workbook was written and is a zip archive, but "   \
                    "its cells are not read back"
