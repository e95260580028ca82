#pragma once
// Checking the history folder against its manifests: every listed file's SHA-256 recomputed, and every
// entry of the folder that no manifest lists or that doesn't belong there named, so that an auditor
// sees that a kept file is the one the program wrote. The folder is outside input (folder_file.h):
// a listed file is read in pieces, never more than its listed size and one byte, and a link out of the
// folder, a link to nothing, a FIFO or a device is named with the reason, never read.

#include <filesystem>
#include <string>
#include <vector>

struct FileFinding {
    enum class Kind {
        changed,
        missing,
        unlisted,
        unreadable_manifest,
        unreadable,  ///< a listed file that can't be read
        link_out,    ///< a link that leads out of the history folder
        broken_link, ///< a link to nothing
        special,     ///< a FIFO, a device or a socket
        misplaced,   ///< a file in the history's root, a folder inside a machine's folder, a folder not
                     ///< named as a machine's
    };
    Kind kind = Kind::changed;
    std::filesystem::path path;
    std::string words; ///< "changed since it was saved (SHA-256 ...)", "missing", "listed by no manifest"
};

struct FileCheck {
    int manifests = 0;                 ///< read
    int files = 0;                     ///< listed and found unchanged
    std::vector<FileFinding> findings; ///< in path order
};

/// Checks every machine folder under `root`, and names what else is there.
[[nodiscard]] FileCheck check_files(const std::filesystem::path& root);

/// The manifests under `root` (one folder down, in the machines' folders), sorted; none that leads out
/// of `root`.
[[nodiscard]] std::vector<std::filesystem::path> manifests_under(const std::filesystem::path& root);
