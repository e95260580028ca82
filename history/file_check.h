#pragma once
// Checking the history folder against its manifests: every listed file's SHA-256 recomputed, and every
// file of a machine's folder that no manifest lists named, so that an auditor sees that a kept file is
// the one the program wrote.

#include <filesystem>
#include <string>
#include <vector>

struct FileFinding {
    enum class Kind { changed, missing, unlisted, unreadable_manifest };
    Kind kind = Kind::changed;
    std::filesystem::path path;
    std::string words; ///< "changed since it was saved (SHA-256 ...)", "missing", "listed by no manifest"
};

struct FileCheck {
    int manifests = 0;                 ///< read
    int files = 0;                     ///< listed and found unchanged
    std::vector<FileFinding> findings; ///< in folder, then name order
};

/// Checks every machine folder under `root`.
[[nodiscard]] FileCheck check_files(const std::filesystem::path& root);

/// The manifests under `root` (one folder down), sorted.
[[nodiscard]] std::vector<std::filesystem::path> manifests_under(const std::filesystem::path& root);
