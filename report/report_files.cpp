#include "report_files.h"

#include "atomic_file.h"
#include "report_csv.h"
#include "report_pdf.h"

#include <string>
#include <system_error>

namespace fs = std::filesystem;

namespace {
// Beyond this many reports in the same second something else is wrong; giving up beats looping forever.
constexpr int LAST_NAME_NUMBER = 9999;

std::string numbered_stamp(const std::string& stamp, int number) {
    return number > 1 ? stamp + "_" + std::to_string(number) : stamp;
}
} // namespace

fs::path report_path(const fs::path& directory, const std::string& stamp, const std::string& extension) {
    // The stamp and extension are ASCII, the same in every code page.
    return directory / ("alignment_report_" + stamp + "." + extension);
}

SavedReport save_report(const fs::path& directory, const std::string& stamp, const RunReport& report,
                        const QImage& picture) {
    SavedReport saved;
    // A report never replaces another: a stamp whose PDF or CSV is there already gets "_2", "_3" ...
    fs::path pdf = report_path(directory, stamp, "pdf");
    fs::path csv = report_path(directory, stamp, "csv");
    for (int number = 2; number <= LAST_NAME_NUMBER; ++number) {
        std::error_code error;
        const bool taken =
            fs::exists(fs::symlink_status(pdf, error)) || fs::exists(fs::symlink_status(csv, error));
        if (!taken)
            break;
        pdf = report_path(directory, numbered_stamp(stamp, number), "pdf");
        csv = report_path(directory, numbered_stamp(stamp, number), "csv");
    }
    if (!write_report_pdf(pdf, report, picture)) {
        saved.failed = pdf;
        return saved;
    }
    if (!write_file_atomically(csv, report_csv_text(report))) {
        std::error_code ignored;
        fs::remove(pdf, ignored);
        saved.failed = csv;
        return saved;
    }
    saved.ok = true;
    saved.pdf = pdf;
    saved.csv = csv;
    return saved;
}
