#pragma once
// A CSV reader as RFC 4180 describes one, for tests that read a written file the way a spreadsheet
// does instead of comparing its text. Deliberately written apart from the program's CSV writing, so
// that the two can't share a mistake.

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

using CsvRow = std::vector<std::string>;

/// The file is not CSV: a quote inside an unquoted field, text after a closing quote, a quote never
/// closed, a CR outside quotes that doesn't start a CRLF, or (when CRLF is required) a bare LF.
class CsvError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class CsvLineEnds {
    crlf_or_lf, ///< what a lenient reader accepts
    crlf,       ///< exactly what RFC 4180 prescribes; a bare LF outside quotes is an error
};

/// Every row of a whole file's text, its fields unquoted. Line breaks inside quoted fields belong to the
/// field. The line end after the last row is optional; an empty text has no rows.
[[nodiscard]] inline std::vector<CsvRow> read_csv(std::string_view text,
                                                  CsvLineEnds line_ends = CsvLineEnds::crlf_or_lf) {
    std::vector<CsvRow> rows;
    CsvRow row;
    std::string field;
    std::size_t i = 0;
    const auto at = [&](std::size_t k) { return k < text.size() ? text[k] : '\0'; };
    const auto where = [&] { return " at byte " + std::to_string(i); };

    while (i < text.size()) {
        if (text[i] == '"') {
            ++i;
            for (;;) {
                if (i >= text.size())
                    throw CsvError("quote never closed" + where());
                if (text[i] == '"' && at(i + 1) == '"') {
                    field += '"';
                    i += 2;
                } else if (text[i] == '"') {
                    ++i;
                    break;
                } else {
                    field += text[i++];
                }
            }
            if (i < text.size() && text[i] != ',' && text[i] != '\r' && text[i] != '\n')
                throw CsvError("text after a closing quote" + where());
        } else {
            while (i < text.size() && text[i] != ',' && text[i] != '\r' && text[i] != '\n') {
                if (text[i] == '"')
                    throw CsvError("quote inside an unquoted field" + where());
                field += text[i++];
            }
        }

        // The field ends here: at a separator, a line end or the end of the text.
        row.push_back(std::move(field));
        field.clear();
        if (i >= text.size())
            break;
        if (text[i] == ',') {
            ++i;
            if (i == text.size())
                row.emplace_back(); // "a," ends in an empty field
            continue;
        }
        if (text[i] == '\r') {
            if (at(i + 1) != '\n')
                throw CsvError("CR without LF outside quotes" + where());
            ++i;
        } else if (line_ends == CsvLineEnds::crlf) {
            throw CsvError("LF without CR outside quotes" + where());
        }
        ++i; // the LF
        rows.push_back(std::move(row));
        row.clear();
    }
    if (!row.empty())
        rows.push_back(std::move(row));
    return rows;
}
