#pragma once
// The report of a verification run as a workbook ("alignment_report_YYYYMMDD_HHMMSS.xlsx") for a
// spreadsheet program, laid out from a finished RunReport; computes nothing of the run. Written with
// libxlsxwriter.
//
// Sheets, each a table with its column names in row 1, in the order of the PDF's tables:
//   "Summary"            what page 1 states (result, criterion, worst figure with its uncertainty,
//                        decision rule, plan, class, machine, probe serial and calibration, operator,
//                        program, amplifier), then the zero, the class tables' threshold and the
//                        verdict's lines; item and value from row 3
//   "Zero"               one row per channel: its zero
//   "Class tables"       one row per class of each table, with its limit
//   "Run plan"           the plan's matrix: per load, each position's cell as the PDF words it
//   "Captures"           one row per capture and plane, both bending measures, the probe's end, u
//   "Machine and probe"  one row per machine-bending row, in the report CSV's columns and order, then
//                        the captures it used and what is missing
//   "Heights"            per load and height: upright, inverted and their mean (inverted runs only)
//   "Adjustment"         as found, each move, as left (runs with an adjustment only)
//   "Figures"            the figures' points, error bars, limit line and circle, and the two charts
//                        drawn over those cells
// Figures are number cells (the same in any locale's spreadsheet program), kept to 16 significant
// digits (libxlsxwriter's form; the CSV holds the exact double). A number cell can't hold NaN or an
// infinity: such a figure is the text "nan", "inf" or "-inf", as in the CSV. Where the CSV leaves a
// cell empty (a separation's figures when a capture is missing) the cell is empty too.

#include "report_document.h"
#include "run_report.h"

#include <filesystem>

/// Writes the workbook to `path` (replacing a file there), whole or not at all: to "<path>.partial"
/// first, renamed to `path` once complete (atomic_file.h). Returns false when it can't be written (no
/// such directory, no permission, a full disk, a text too long for a cell, a folder that Windows'
/// ANSI code page can't spell on a volume without short names); nothing is then left behind.
[[nodiscard]] bool write_report_xlsx(const std::filesystem::path& path, const RunReport& report);

/// The same from the report's document, built once for all three files.
[[nodiscard]] bool write_report_xlsx(const std::filesystem::path& path, const ReportDocument& document);
