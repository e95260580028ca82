#pragma once
// Paths between std::filesystem and Qt, as UTF-16, so that folder names outside the ANSI code page
// reach the system whole on Windows too.

#include <QString>

#include <filesystem>

[[nodiscard]] inline QString qt_path(const std::filesystem::path& path) {
    return QString::fromStdU16String(path.generic_u16string());
}

[[nodiscard]] inline std::filesystem::path fs_path(const QString& path) {
    return std::filesystem::path(path.toStdU16String());
}
