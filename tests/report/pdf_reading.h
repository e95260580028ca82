#pragma once
// Reading a written PDF the way a person's viewer does: its text through poppler's pdftotext, its page
// size through pdfinfo (Debian's poppler-utils). Where those programs aren't found (the suite under
// Wine) the callers skip what needs them; the file's own checks don't need them.

#include "file_bytes.h"

#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace pdf_reading {
/// The program's full path, or nothing when it isn't on the PATH.
inline std::optional<QString> tool(const QString& name) {
    const QString found = QStandardPaths::findExecutable(name);
    if (found.isEmpty())
        return std::nullopt;
    return found;
}

inline QString qt_path(const std::filesystem::path& path) {
#ifdef _WIN32
    return QString::fromStdWString(path.wstring());
#else
    return QString::fromStdString(path.string());
#endif
}

/// The program's standard output (UTF-8); fails the test and returns nothing when it doesn't end well.
inline std::optional<std::string> output_of(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000)) {
        ADD_FAILURE() << program.toStdString() << " did not finish";
        process.kill();
        return std::nullopt;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << " failed: " << process.readAllStandardError().toStdString();
        return std::nullopt;
    }
    return process.readAllStandardOutput().toStdString();
}

/// `pdftotext -layout FILE -`: pages separated by form feeds, table rows on one line each.
inline std::optional<std::string> layout_text(const QString& pdftotext, const std::filesystem::path& pdf) {
    return output_of(pdftotext, {QStringLiteral("-enc"), QStringLiteral("UTF-8"), QStringLiteral("-layout"),
                                 qt_path(pdf), QStringLiteral("-")});
}

/// Every run of white space (line ends and the layout's column gaps included) as one space, so that a
/// sentence broken across lines reads as one.
inline std::string collapsed(const std::string& text) {
    std::string out;
    bool space = false;
    for (const char c : text) {
        if (c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f') {
            space = true;
            continue;
        }
        if (space && !out.empty())
            out += ' ';
        space = false;
        out += c;
    }
    return out;
}

/// The text's lines.
inline std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Whether one line of the text holds every one of `cells`, in that order, each as a whole word.
inline bool line_holds(const std::string& text, const std::vector<std::string>& cells) {
    for (const std::string& line : lines_of(text)) {
        // A named string, not a temporary: GCC 12 at -O3 takes a literal put before a temporary string
        // for an overlapping copy and warns (-Wrestrict) where nothing overlaps.
        const std::string words = collapsed(line);
        const std::string padded = " " + words + " ";
        std::size_t at = 0;
        bool all = true;
        for (const std::string& cell : cells) {
            at = padded.find(" " + cell + " ", at);
            if (at == std::string::npos) {
                all = false;
                break;
            }
            at += cell.size() + 1;
        }
        if (all)
            return true;
    }
    return false;
}

inline std::string joined(const std::vector<std::string>& cells) {
    std::string out;
    for (const std::string& cell : cells)
        out += (out.empty() ? "" : " | ") + cell;
    return out;
}

inline std::size_t occurrences(const std::string& text, const std::string& what) {
    std::size_t count = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        ++count;
    return count;
}

// The pages of pdftotext's output, split at its form feeds.
inline std::vector<std::string> pages_of(const std::string& text) {
    std::vector<std::string> pages;
    std::string page;
    for (const char c : text) {
        if (c == '\f') {
            pages.push_back(page);
            page.clear();
        } else {
            page += c;
        }
    }
    if (!collapsed(page).empty())
        pages.push_back(page);
    return pages;
}

/// What holds for any PDF written, with or without poppler: there, starting with "%PDF-", ending
/// with "%%EOF", and more than a trifle.
inline void expect_whole_pdf(const std::filesystem::path& path) {
    ASSERT_TRUE(std::filesystem::is_regular_file(path)) << path;
    const std::string bytes = file_bytes(path);
    EXPECT_EQ(bytes.substr(0, 5), "%PDF-");
    EXPECT_NE(bytes.find("%%EOF", bytes.size() > 64 ? bytes.size() - 64 : 0), std::string::npos)
        << "no %%EOF at the end";
    EXPECT_GT(bytes.size(), 10000u);
}
} // namespace pdf_reading
