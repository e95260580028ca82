/*
 * Writes a file under a temporary name in the target's own directory and renames it into place, so
 * older content stays until the new is complete. Failures after the opening go through
 * discard_partial_file.
 */
#include "atomic_file.h"

#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

fs::path partial_path(const fs::path& path) {
    fs::path partial = path;
    partial += ".partial";
    return partial;
}

bool finish_partial_file(const fs::path& path) {
    const fs::path partial = partial_path(path);
    std::error_code error;
    // Looks at the entry itself, not at a link's target, so a symbolic link is never renamed into
    // place.
    if (!fs::is_regular_file(fs::symlink_status(partial, error))) {
        discard_partial_file(path);
        return false;
    }
    fs::rename(partial, path, error);
    if (error) {
        discard_partial_file(path);
        return false;
    }
    return true;
}

void discard_partial_file(const fs::path& path) {
    const fs::path partial = partial_path(path);
    std::error_code ignored;
    // A directory of that name is not a writer's leftover: it stays.
    if (fs::is_regular_file(fs::symlink_status(partial, ignored)))
        fs::remove(partial, ignored);
}

bool write_file_atomically(const fs::path& path, std::string_view bytes) {
    {
        std::ofstream out(partial_path(path), std::ios::binary | std::ios::trunc);
        if (!out)
            return false;
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Closing flushes the last buffered bytes, so a full disk may show only here; the rename
        // also needs the file closed on Windows.
        out.close();
        if (!out) {
            discard_partial_file(path);
            return false;
        }
    }
    return finish_partial_file(path);
}
