#pragma once
// The report of a run as one document, built once from the RunReport and independent of any file
// format: page 1's facts and verdict, then sections of headings, paragraphs, tables of typed cells and
// figures. The PDF lays it out on pages, the workbook puts page 1 on its Summary sheet and each table
// on a sheet, the CSV is its machine-bending table; none of them works anything out of the run.

#include "bending_rows.h"
#include "figure_geometry.h"
#include "run_report.h"

#include <cstddef>
#include <string>
#include <vector>

/// What a cell holds: a text, or a figure of a kind that says its form (strain with six significant
/// digits, angle in degrees with one decimal, percent with two, a count), or nothing.
enum class CellKind { empty, text, strain, angle, percent, count };

struct DocCell {
    CellKind kind = CellKind::empty;
    std::string text;   ///< a text cell's text
    double value = 0.0; ///< a figure
    bool bold = false;  ///< stands out (a plan's "missing")
};

[[nodiscard]] DocCell text_cell(std::string text, bool bold = false);
[[nodiscard]] DocCell strain_cell(double value);
[[nodiscard]] DocCell angle_cell(double degrees);
[[nodiscard]] DocCell percent_cell(double value);
[[nodiscard]] DocCell count_cell(long long value);

/// A cell as a reader sees it printed: a figure in its form ("nan", "inf" where not finite), a text as
/// it is, nothing for an empty cell.
[[nodiscard]] std::string cell_text(const DocCell& cell);

struct DocColumn {
    std::string key;     ///< the workbook's and the CSV's column name, "machine_mag"
    std::string heading; ///< the PDF's, with its unit: "Magnitude (µε)"
    std::string group;   ///< the PDF's heading over neighbouring columns of one group; empty for none
    double weight = 1.0; ///< the PDF's share of the page's width
    bool in_sheet = true;
    bool in_csv = false;
    bool first_row_only = false; ///< the PDF shows it in a unit's first row only
};

struct DocRow {
    std::vector<DocCell> cells; ///< one per column
    /// The cell of column `column`; an empty one past the row's end.
    [[nodiscard]] const DocCell& at(std::size_t column) const;
    /// The PDF never parts a row from the one before it when false (a capture's plane B).
    bool starts_unit = true;
    /// When not empty, what is missing; the PDF says it across the columns from the table's
    /// `missing_from`, the sheet leaves those cells empty.
    std::string missing{};
};

struct DocTable {
    std::string sheet; ///< the workbook's sheet; tables of one sheet follow each other on it
    std::vector<DocColumn> columns;
    std::vector<DocRow> rows;
    std::vector<std::size_t> pdf_columns; ///< the PDF's columns, in its order
    /// The PDF sets this column's value on a row of its own, after `group_prefix`, where it changes
    /// ("Load: 10 kN"), instead of in a column; none (-1).
    long group_column = -1;
    std::string group_prefix;
    std::size_t missing_from = 0; ///< in pdf_columns
    /// The PDF lays the rows side by side, its columns as lines (a zero's channels).
    bool across = false;
};

enum class FigureKind { bending_against_axial, polar };

struct DocFigure {
    FigureKind kind = FigureKind::bending_against_axial;
    std::string caption;
    std::string axis{}; ///< the axial strain's axis with its unit, "Mean axial strain (µε)"
};

enum class BlockKind { heading, paragraph, table, figure };

struct DocBlock {
    BlockKind kind = BlockKind::paragraph;
    std::string text;      ///< a heading's or paragraph's text
    bool bold = false;     ///< a paragraph in bold (a table's title)
    bool new_page = false; ///< a heading that starts a page
    std::size_t index = 0; ///< a table's or figure's index in the document
};

/// A fact of page 1: its name and value; `unit` after the value in the PDF ("49.9871 Hz"), after the
/// name in the workbook ("Actual data rate (Hz)").
struct DocFact {
    std::string name;
    DocCell value;
    std::string unit{};
};

struct FrontPage {
    std::string title;            ///< "Alignment verification report"
    std::string outcome;          ///< "PASS", "FAIL", "incomplete"
    std::vector<DocFact> verdict; ///< criterion, worst figure, decision rule, plan, class
    std::vector<DocFact> run;     ///< date, machine, probe, operator, program, amplifier, units
    std::string performed_by;     ///< the operator, for the lines to sign; empty when not given
    /// The workbook's summary goes on with these after page 1's facts.
    std::vector<DocFact> details;
};

struct ReportDocument {
    FrontPage front;
    std::vector<DocBlock> blocks; ///< the pages after page 1, in order
    std::vector<DocTable> tables;
    std::vector<DocFigure> figures;
    std::vector<BendingRow> bending;  ///< every machine-bending row
    std::vector<FigureSeries> series; ///< the figures' points
    double limit_percent = 0.0;       ///< the criterion's limit, in both figures
    std::size_t machine_table = 0;    ///< the table of the upright rows, the CSV's
    std::string footer;               ///< "Alignment verification report, 2026-12-15 21:45:07"
    std::string saved_at;
    std::string program_version;
};

/// The whole document of `report`.
[[nodiscard]] ReportDocument report_document(const RunReport& report);

/// The machine-bending table's columns (the CSV's first fourteen, then the captures used and what is
/// missing), and one row's cells in them.
[[nodiscard]] std::vector<DocColumn> machine_columns(const std::string& unit);
[[nodiscard]] DocRow machine_row(const BendingRow& row);
