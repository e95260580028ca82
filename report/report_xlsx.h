#pragma once
// The report of a verification run as a workbook ("alignment_report_YYYYMMDD_HHMMSS.xlsx") for a
// spreadsheet program, laid out from a finished RunReport; computes nothing of the run. Written with
// libxlsxwriter.
//
// Sheets, each a table with its column names in row 1 (the summary: item and value):
//   "Summary"            the run's facts, its subject, the zero, the class tables' threshold and the
//                        verdict's lines as the PDF states them
//   "Captures"           one row per capture and plane, both bending measures
//   "Machine and probe"  one row per separation, in the report CSV's columns and order, then the
//                        captures it used and what is missing
//   "Zero"               one row per channel: its zero
//   "Class tables"       one row per class of each table, with its limit
// Figures are number cells (the same in any locale's spreadsheet program), kept to 16 significant
// digits (libxlsxwriter's form; the CSV holds the exact double). A number cell can't hold NaN or an
// infinity: such a figure is the text "nan", "inf" or "-inf", as in the CSV. Where the CSV leaves a
// cell empty (a separation's figures when a capture is missing) the cell is empty too.

#include "run_report.h"

#include <filesystem>

/// Writes the workbook to `path` (replacing a file there), whole or not at all: to "<path>.partial"
/// first, renamed to `path` once complete (atomic_file.h). Returns false when it can't be written (no
/// such directory, no permission, a full disk, a text too long for a cell, a folder that Windows'
/// ANSI code page can't spell on a volume without short names); nothing is then left behind.
[[nodiscard]] bool write_report_xlsx(const std::filesystem::path& path, const RunReport& report);
