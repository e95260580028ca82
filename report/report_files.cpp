#include "report_files.h"

#include "atomic_file.h"
#include "report_csv.h"
#include "report_document.h"
#include "report_pdf.h"
#include "report_xlsx.h"

#include <array>
#include <initializer_list>
#include <string>
#include <system_error>

namespace fs = std::filesystem;

namespace {
// Beyond this many reports in the same second something else is wrong; giving up beats looping forever.
constexpr int LAST_NAME_NUMBER = 9999;

constexpr std::array<const char*, 3> EXTENSIONS{"pdf", "csv", "xlsx"};

std::string numbered_stamp(const std::string& stamp, int number) {
    return number > 1 ? stamp + "_" + std::to_string(number) : stamp;
}

// Whether any of the report's files of this stamp is there.
bool taken(const fs::path& directory, const std::string& stamp) {
    for (const char* extension : EXTENSIONS) {
        std::error_code error;
        if (fs::exists(fs::symlink_status(report_path(directory, stamp, extension), error)))
            return true;
    }
    return false;
}

void remove_all_of(const std::initializer_list<fs::path> written) {
    for (const fs::path& path : written) {
        std::error_code ignored;
        fs::remove(path, ignored);
    }
}
} // namespace

fs::path report_path(const fs::path& directory, const std::string& stamp, const std::string& extension) {
    // The stamp and extension are ASCII, the same in every code page.
    return directory / ("alignment_report_" + stamp + "." + extension);
}

SavedReport save_report(const fs::path& directory, const std::string& stamp, const RunReport& report,
                        const QImage& picture) {
    SavedReport saved;
    // A report never replaces another: a stamp with any of its files there already gets "_2", "_3" ...
    std::string free_stamp = stamp;
    for (int number = 2; number <= LAST_NAME_NUMBER && taken(directory, free_stamp); ++number)
        free_stamp = numbered_stamp(stamp, number);
    const fs::path pdf = report_path(directory, free_stamp, "pdf");
    const fs::path csv = report_path(directory, free_stamp, "csv");
    const fs::path xlsx = report_path(directory, free_stamp, "xlsx");
    // One document for all three files.
    const ReportDocument document = report_document(report);
    if (!write_report_pdf(pdf, document, picture)) {
        saved.failed = pdf;
        return saved;
    }
    if (!write_file_atomically(csv, report_csv_text(document))) {
        remove_all_of({pdf});
        saved.failed = csv;
        return saved;
    }
    if (!write_report_xlsx(xlsx, document)) {
        remove_all_of({pdf, csv});
        saved.failed = xlsx;
        return saved;
    }
    saved.ok = true;
    saved.pdf = pdf;
    saved.csv = csv;
    saved.xlsx = xlsx;
    return saved;
}
