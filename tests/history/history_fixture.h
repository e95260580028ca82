#pragma once
// A history folder in a temporary directory and runs to save into it: a run's three report files and
// record written as small files of their own, so that a test sees exactly which bytes the history keeps.

#include "history_store.h"
#include "temp_dir.h"

#include <QCryptographicHash>
#include <QFile>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace history_test {

/// A run's summary of `machine` on `date` ("2027-01-03"), `verdict`, plane A and B at `percent`.
inline RunSummary summary(const std::string& machine, const std::string& date,
                          const std::string& verdict = "PASS", double percent = 2.0) {
    RunSummary s;
    s.machine = machine;
    s.date = date + "T10:15:00";
    s.operator_name = "J. Meier";
    s.probe_serial = "PS-2291";
    s.calibration_due = "2027-06-30";
    s.plan = "0\u00B0 and 180\u00B0";
    s.criterion = "Fatigue tests (5.00 %)";
    s.limit_percent = 5.0;
    s.verdict = verdict;
    s.worst = {{"A", percent, 0.25}, {"B", percent / 2.0, 0.125}};
    return s;
}

/// The run's four files in `dir`, named by `stamp`, each holding `content` and its role.
inline std::vector<RunFile> run_files(const TempDir& dir, const std::string& stamp,
                                      const std::string& content) {
    std::vector<RunFile> files;
    for (const auto& [role, name] : {std::pair{"pdf", "alignment_report_" + stamp + ".pdf"},
                                     std::pair{"csv", "alignment_report_" + stamp + ".csv"},
                                     std::pair{"xlsx", "alignment_report_" + stamp + ".xlsx"},
                                     std::pair{"record", "alignment_run_" + stamp + ".csv"}}) {
        dir.write("work/" + name, std::string(role) + ": " + content);
        files.push_back({dir.path() / "work" / name, role});
    }
    return files;
}

inline std::string bytes_of(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

/// SHA-256 of a file's bytes, lower-case hex, as any sha256sum shows it.
inline std::string sha256_of(const std::filesystem::path& path) {
    const std::string bytes = bytes_of(path);
    return QCryptographicHash::hash(QByteArray::fromStdString(bytes), QCryptographicHash::Sha256)
        .toHex()
        .toStdString();
}

/// The files in `folder`, by name.
inline std::vector<std::string> names_in(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace history_test
