#include "file_check.h"

#include "manifest.h"
#include "qt_path.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <set>

namespace {

[[nodiscard]] bool is_manifest(const QString& name) {
    return name.endsWith(QLatin1String(MANIFEST_SUFFIX));
}

[[nodiscard]] QStringList entries(const QDir& dir, QDir::Filters filters) {
    return dir.entryList(filters | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

} // namespace

std::vector<std::filesystem::path> manifests_under(const std::filesystem::path& root) {
    std::vector<std::filesystem::path> found;
    const QDir top(qt_path(root));
    for (const QString& machine : entries(top, QDir::Dirs)) {
        const QDir folder(top.filePath(machine));
        for (const QString& name : entries(folder, QDir::Files))
            if (is_manifest(name))
                found.push_back(fs_path(folder.filePath(name)));
    }
    return found;
}

FileCheck check_files(const std::filesystem::path& root) {
    FileCheck check;
    const QDir top(qt_path(root));
    for (const QString& machine : entries(top, QDir::Dirs)) {
        const QDir folder(top.filePath(machine));
        std::set<QString> listed;
        std::vector<FileFinding> findings;
        const QStringList names = entries(folder, QDir::Files);
        for (const QString& name : names) {
            if (!is_manifest(name))
                continue;
            listed.insert(name);
            const std::filesystem::path path = fs_path(folder.filePath(name));
            const ManifestRead read = read_manifest(path);
            if (!read.manifest) {
                findings.push_back(
                    {FileFinding::Kind::unreadable_manifest, path, "unreadable manifest: " + read.refusal});
                continue;
            }
            ++check.manifests;
            for (const ManifestFile& file : read.manifest->files) {
                const QString file_name = QString::fromStdString(file.name);
                listed.insert(file_name);
                const std::filesystem::path file_path = fs_path(folder.filePath(file_name));
                if (!QFile::exists(qt_path(file_path))) {
                    findings.push_back({FileFinding::Kind::missing, file_path, "missing"});
                    continue;
                }
                const std::string sha = file_sha256(file_path);
                if (sha != file.sha256)
                    findings.push_back({FileFinding::Kind::changed, file_path,
                                        "changed since it was saved (SHA-256 " +
                                            (sha.empty() ? "unreadable" : sha) + ", listed " + file.sha256 +
                                            ")"});
                else
                    ++check.files;
            }
        }
        for (const QString& name : names)
            if (listed.count(name) == 0)
                findings.push_back(
                    {FileFinding::Kind::unlisted, fs_path(folder.filePath(name)), "listed by no manifest"});
        std::sort(findings.begin(), findings.end(),
                  [](const FileFinding& a, const FileFinding& b) { return a.path < b.path; });
        check.findings.insert(check.findings.end(), findings.begin(), findings.end());
    }
    return check;
}
