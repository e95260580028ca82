#pragma once
// The report of a verification run as a PDF that a lab files and an auditor reads (A4, portrait):
// header, the zero, the class tables, the captures with both bending measures, machine and probe
// bending per load, plane and pair, the verdict, and a picture of the main window. Laid out from a
// finished RunReport; computes nothing of the run. Qt's own PDF writer; needs a QGuiApplication.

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
