/*
 * Forms CSV text from the document's bending rows. A BendingRow becomes a DocRow through
 * machine_row(), and line_of() picks the marked cells by index and feeds them to a CsvLine. Header
 * and lines take their indexes from one column list, so names and values stay aligned.
 */
#include "report_csv.h"

#include "csv_line.h"

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

// The CSV is the document's machine-bending table, upright rows then inverted ones, in the columns the
// table marks for it.

namespace {
std::vector<std::size_t> csv_columns(const std::vector<DocColumn>& columns) {
    std::vector<std::size_t> index;
    for (std::size_t c = 0; c < columns.size(); ++c) {
        if (columns[c].in_csv)
            index.push_back(c);
    }
    return index;
}

std::string line_of(const DocRow& row, const std::vector<std::size_t>& columns) {
    CsvLine line;
    for (const std::size_t c : columns) {
        const DocCell& cell = row.at(c);
        switch (cell.kind) {
        case CellKind::empty:
            line.empty();
            break;
        case CellKind::text:
            line.text(cell.text);
            break;
        default:
            // A number goes in as the stored double, not through cell_text(), so no display format
            // touches it.
            line.number(cell.value);
            break;
        }
    }
    return std::move(line).finish();
}

// The unit appears in headings alone and the CSV writes keys, so an empty unit serves and one list
// lasts for all calls.
const std::vector<DocColumn>& columns() {
    static const std::vector<DocColumn> all = machine_columns({});
    return all;
}
} // namespace

std::string report_csv_header() {
    CsvLine line;
    for (const std::size_t c : csv_columns(columns()))
        line.text(columns()[c].key);
    return std::move(line).finish();
}

std::string report_csv_line(const BendingRow& row) {
    return line_of(machine_row(row), csv_columns(columns()));
}

std::string report_csv_text(const ReportDocument& document) {
    const std::vector<std::size_t> index = csv_columns(columns());
    std::string text = report_csv_header();
    for (const BendingRow& row : document.bending)
        text += line_of(machine_row(row), index);
    return text;
}

std::string report_csv_text(const RunReport& report) {
    return report_csv_text(report_document(report));
}
