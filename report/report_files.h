#pragma once
// The report's three files side by side: "alignment_report_<stamp>.pdf", "alignment_report_<stamp>.csv"
// and "alignment_report_<stamp>.xlsx".

#include "run_report.h"

#include <QImage>

#include <filesystem>
#include <string>

/// What save_report wrote, or where it failed.
struct SavedReport {
    bool ok = false;
    std::filesystem::path pdf;    ///< written on success; empty on failure
    std::filesystem::path csv;    ///< written on success; empty on failure
    std::filesystem::path xlsx;   ///< written on success; empty on failure
    std::filesystem::path failed; ///< the file that couldn't be written; empty on success
};

/// "alignment_report_<stamp>.<extension>" in `directory` (relative to the working directory when
/// `directory` is empty). `stamp`: "YYYYMMDD_HHMMSS", local time.
[[nodiscard]] std::filesystem::path report_path(const std::filesystem::path& directory,
                                                const std::string& stamp, const std::string& extension);

/// Writes the PDF, the CSV, then the workbook, under the stamp's names; where any file of that stamp is
/// there already, under "<stamp>_2", "<stamp>_3" ..., so that a report never replaces another. All or
/// none: when one can't be written, those written before it are removed again, and `failed` names the
/// one that failed. No file is left half written.
[[nodiscard]] SavedReport save_report(const std::filesystem::path& directory, const std::string& stamp,
                                      const RunReport& report, const QImage& picture);
