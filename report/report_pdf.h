#pragma once
// The report of a verification run as a PDF that a lab files and an auditor reads (A4, portrait).
// Page 1: the acceptance verdict ("PASS", "FAIL" or "incomplete") with its criterion, the worst machine
// bending with its expanded uncertainty and where it was, the decision rule, the plan's completeness and
// the class; then machine, probe, amplifier, units, and lines for who performed and who reviewed the run
// to sign. The detail pages: the zero (and how the probe was held), the class tables, the plan's matrix,
// the captures with both bending measures and their uncertainty, machine and probe bending per load,
// plane and pair, the inverted runs per height, the verdict, the machine bending in two figures (drawn
// as vectors), the adjustment, how the uncertainty is counted, and a picture of the main window. Every
// strain heading carries the configured unit; text wraps at word boundaries and inside a word too long
// for its line; no heading stands apart from what follows it, no table row is cut by a page's end
// (pagination.h). Rendered from the report's document (report_document.h); computes nothing of the
// run. Qt's own PDF writer; needs a QGuiApplication.

#include "report_document.h"
#include "run_report.h"

#include <QImage>

#include <filesystem>

/// Writes the report to `path` (replacing a file there). Numbers as the live display shows them:
/// strains with six significant digits, angles with 1 decimal, percent with 2 ("nan", "inf").
/// The picture goes on a page of its own at the end, scaled to the page width; a null picture leaves
/// that page out. Returns false when the file can't be written (no such directory, no permission, a
/// full disk); the file is then left as it was (no half-written PDF: the text goes to a temporary file
/// beside it first, which replaces `path` only when complete).
[[nodiscard]] bool write_report_pdf(const std::filesystem::path& path, const RunReport& report,
                                    const QImage& window_picture);

/// The same from the report's document, built once for all three files.
[[nodiscard]] bool write_report_pdf(const std::filesystem::path& path, const ReportDocument& document,
                                    const QImage& window_picture);
