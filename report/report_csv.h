#pragma once
// The report's table as CSV ("alignment_report_YYYYMMDD_HHMMSS.csv"): one row per machine/probe
// separation, in the run record's forms (RFC 4180, UTF-8, CRLF; numbers in the shortest form that reads
// back as the same double, "nan", "inf", "-inf"). Pure text forming; report_files writes the file.

#include "run_report.h"

#include <string>

/// "load,plane,pair,axial_mean,machine_mag,machine_phi_deg,machine_percent,machine_class,specimen_mag,
/// specimen_phi_deg,specimen_percent", ending with CRLF.
[[nodiscard]] std::string report_csv_header();

/// One separation in the header's columns, ending with CRLF. `pair` is pair_name() ("0/180",
/// "90/270"). A separation with something missing keeps its load, plane and pair, and every other cell
/// empty: what is missing is said in the PDF, since the columns are fixed.
[[nodiscard]] std::string report_csv_line(const Separation& separation);

/// The whole file: the header, then one line per separation in the report's order.
[[nodiscard]] std::string report_csv_text(const RunReport& report);
