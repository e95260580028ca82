#pragma once
// The report's machine-bending table as CSV ("alignment_report_YYYYMMDD_HHMMSS.csv"): one row per
// machine/probe separation, in the run record's forms (RFC 4180, UTF-8, CRLF; numbers in the shortest form
// that reads back as the same double, "nan", "inf", "-inf"). Pure text forming; report_files writes the file.

#include "report_document.h"
#include "run_report.h"

#include <string>

/// "load,plane,pair,axial_mean,machine_mag,machine_phi_deg,machine_percent,machine_class,specimen_mag,
/// specimen_phi_deg,specimen_percent,machine_percent_expanded_u,machine_gauge_percent,
/// machine_gauge_percent_expanded_u", ending with CRLF. The last three were added after the others
/// and stay at the end, so that a sheet reading the first eleven by position still reads them:
/// the expanded uncertainty (k = 2) of machine_percent (the vector magnitude's percent), and the
/// machine bending's largest gauge deviation max(|x|, |y|) as a percent of the axial strain with its
/// expanded uncertainty.
[[nodiscard]] std::string report_csv_header();

/// The whole file: the header, then one line per machine-bending row of the document (bending_rows.h:
/// the upright separations in the report's order, then the inverted heights, `plane` "upper" or
/// "lower" and `pair` "0/180 inverted"). A row with something missing keeps its load, plane and pair,
/// and every other cell empty: what is missing is said in the PDF and the workbook, since the columns
/// are fixed. Without an uncertainty the last three cells are empty.
[[nodiscard]] std::string report_csv_text(const ReportDocument& document);
[[nodiscard]] std::string report_csv_text(const RunReport& report);
