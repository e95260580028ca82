#include "report_files.h"

#include "report_csv.h"
#include "report_pdf.h"

#include <fstream>
#include <string>
#include <system_error>

namespace fs = std::filesystem;

namespace {
// Writes `text` to `path` through a temporary file beside it, renamed over `path` once complete, so a
// failed write leaves neither a half file nor a damaged older one. std::filesystem paths reach the
// system as its native strings (UTF-16 on Windows), so directories named outside the ANSI code page work.
bool write_text_file(const fs::path& path, const std::string& text) {
    fs::path partial = path;
    partial += ".partial";
    std::error_code ignored;
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        if (!out)
            return false;
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        out.close();
        if (!out) {
            fs::remove(partial, ignored);
            return false;
        }
    }
    std::error_code error;
    fs::rename(partial, path, error);
    if (error) {
        fs::remove(partial, ignored);
        return false;
    }
    return true;
}
} // namespace

fs::path report_path(const fs::path& directory, const std::string& stamp, const std::string& extension) {
    // The stamp and extension are ASCII, the same in every code page.
    return directory / ("alignment_report_" + stamp + "." + extension);
}

SavedReport save_report(const fs::path& directory, const std::string& stamp, const RunReport& report,
                        const QImage& picture) {
    SavedReport saved;
    const fs::path pdf = report_path(directory, stamp, "pdf");
    const fs::path csv = report_path(directory, stamp, "csv");
    if (!write_report_pdf(pdf, report, picture)) {
        saved.failed = pdf;
        return saved;
    }
    if (!write_text_file(csv, report_csv_text(report))) {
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
