/*
 * Compares what the history folder holds with what its manifests list, and finds the manifests
 * themselves. Both entry points start from root_entries, which splits the root into machines'
 * folders and findings. check_files then goes through a machine's folder twice: first its
 * manifests, hashing what they list and noting the paths, then all its entries, to name those that
 * no manifest accounted for.
 */
#include "file_check.h"

#include "folder_file.h"
#include "history_marker.h"
#include "machine_name.h"
#include "manifest.h"
#include "path_text.h"
#include "qt_path.h"

#include <QString>

#include <algorithm>
#include <set>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// Goes by the name alone, so a link or a folder with the suffix counts too; callers look at its
// kind where that matters.
[[nodiscard]] bool is_manifest(const fs::path& path) {
    return path_text(path.filename()).ends_with(MANIFEST_SUFFIX);
}

// Every entry of `dir`, whatever it is (links, FIFOs, devices, hidden ones), sorted.
[[nodiscard]] std::vector<fs::path> entries_of(const fs::path& dir) {
    std::vector<fs::path> found;
    std::error_code error;
    for (fs::directory_iterator it(dir, error), end; !error && it != end; it.increment(error))
        found.push_back(it->path());
    std::sort(found.begin(), found.end());
    return found;
}

// An entry that can't be taken as a file or a folder, as a finding.
[[nodiscard]] FileFinding refused(const FolderEntry& entry, const fs::path& path) {
    // Has no default, so that a compiler can warn when EntryKind gains a value. A file never gets
    // here, as the callers deal with it first; a folder does when a manifest lists its name.
    switch (entry.kind) {
    case EntryKind::link_out:
        return {FileFinding::Kind::link_out, path, entry.words};
    case EntryKind::broken_link:
        return {FileFinding::Kind::broken_link, path, entry.words};
    case EntryKind::special:
        return {FileFinding::Kind::special, path, entry.words};
    case EntryKind::missing:
        return {FileFinding::Kind::missing, path, "missing"};
    case EntryKind::file:
    case EntryKind::folder:
        return {FileFinding::Kind::misplaced, path, entry.words};
    case EntryKind::unknown:
        break;
    }
    return {FileFinding::Kind::unreadable, path, entry.words};
}

// The history's root: its machines' folders, and what else is there, as findings.
struct RootEntries {
    std::vector<fs::path> machines;
    std::vector<FileFinding> findings;
};

[[nodiscard]] RootEntries root_entries(const fs::path& root) {
    RootEntries out;
    for (const fs::path& path : entries_of(root)) {
        // Looked at from `root`, so a link counts as a folder only while it leads to one inside.
        // The marker is passed over only as a file; a folder of that name gets no such pass.
        const FolderEntry entry = folder_entry(root, path);
        if (entry.kind == EntryKind::folder && is_machine_folder_name(path_text(path.filename())))
            out.machines.push_back(path);
        else if (entry.kind == EntryKind::file && path.filename() == HISTORY_MARKER_NAME)
            continue; // the history's own marker (history_marker.h)
        else if (entry.kind == EntryKind::folder)
            out.findings.push_back({FileFinding::Kind::misplaced, path,
                                    "a folder not named as a machine's folder is, so not read"});
        else if (entry.kind == EntryKind::file)
            out.findings.push_back({FileFinding::Kind::misplaced, path,
                                    "a file in the history's root, where only the machines' folders belong"});
        else
            out.findings.push_back(refused(entry, path));
    }
    return out;
}

// What became of one listed file: hashed (true when as saved), or a finding.
[[nodiscard]] bool check_listed(const fs::path& root, const fs::path& path, const ManifestFile& listed,
                                std::vector<FileFinding>& findings) {
    const FolderEntry entry = folder_entry(root, path);
    if (entry.kind != EntryKind::file) {
        findings.push_back(refused(entry, path));
        return false;
    }
    // Reads at most listed.size + 1 bytes, enough to tell a longer file. With 500 listed, a file
    // of 700 stops at 501 with `longer` set; that is tested before the size, since 501 is not the
    // file's real size. A file of 300 is read whole and fails on its size.
    const FolderFileHash hash = hash_folder_file(root, path, listed.size);
    if (!hash.refusal.empty())
        findings.push_back({FileFinding::Kind::unreadable, path, hash.refusal});
    else if (hash.longer)
        findings.push_back(
            {FileFinding::Kind::changed, path,
             "changed since it was saved (larger than its listed " + bytes_text(listed.size) + ")"});
    else if (hash.size != listed.size)
        findings.push_back({FileFinding::Kind::changed, path,
                            "changed since it was saved (" + bytes_text(hash.size) + ", listed " +
                                bytes_text(listed.size) + ")"});
    else if (hash.sha256 != listed.sha256)
        findings.push_back(
            {FileFinding::Kind::changed, path,
             "changed since it was saved (SHA-256 " + hash.sha256 + ", listed " + listed.sha256 + ")"});
    else
        return true;
    return false;
}

} // namespace

std::vector<fs::path> manifests_under(const fs::path& root) {
    std::vector<fs::path> found;
    for (const fs::path& machine : root_entries(root).machines) {
        std::error_code error;
        for (fs::directory_iterator it(machine, error), end; !error && it != end; it.increment(error)) {
            // The machine's folder lies inside; an entry of it leaves only by being a link (told by the
            // listing itself, without asking the share once more for each of thousands of manifests).
            std::error_code ignored;
            // Only links that lead out are dropped; a manifest that is a link to nothing stays in
            // the list.
            if (is_manifest(it->path()) &&
                (!it->is_symlink(ignored) || folder_entry(root, it->path()).kind != EntryKind::link_out))
                found.push_back(it->path());
        }
    }
    std::sort(found.begin(), found.end());
    return found;
}

FileCheck check_files(const fs::path& root) {
    FileCheck check;
    RootEntries top = root_entries(root);
    std::vector<FileFinding> findings = std::move(top.findings);
    for (const fs::path& folder : top.machines) {
        std::set<fs::path> listed;
        // Listed once and used for both passes, so a file that appears during the check isn't
        // reported as unlisted.
        const std::vector<fs::path> paths = entries_of(folder);
        for (const fs::path& path : paths) {
            if (!is_manifest(path))
                continue;
            // Noted before it is read, so that a manifest refused below isn't named again as
            // unlisted. Files that only such a manifest lists do come out as unlisted.
            listed.insert(path);
            if (const FolderEntry entry = folder_entry(root, path); entry.kind == EntryKind::link_out) {
                findings.push_back(refused(entry, path));
                continue;
            }
            const ManifestRead read = read_manifest(path);
            if (!read.manifest) {
                findings.push_back(
                    {FileFinding::Kind::unreadable_manifest, path, "unreadable manifest: " + read.refusal});
                continue;
            }
            ++check.manifests;
            for (const ManifestFile& file : read.manifest->files) {
                // Joined to `folder` just as the directory listing joins its entries, so that the
                // two compare equal in `listed`.
                const fs::path file_path = folder / fs_path(QString::fromStdString(file.name));
                // Noted whatever the check finds, so a changed file gets one finding and not a
                // second as unlisted. A file in two manifests is checked, and counted, once for
                // each.
                listed.insert(file_path);
                if (check_listed(root, file_path, file, findings))
                    ++check.files;
            }
        }
        // Has to wait until the folder's manifests are all read, as a file may sort before the
        // manifest that lists it.
        for (const fs::path& path : paths) {
            if (listed.count(path) != 0)
                continue;
            const FolderEntry entry = folder_entry(root, path);
            if (entry.kind == EntryKind::file)
                findings.push_back({FileFinding::Kind::unlisted, path, "listed by no manifest"});
            else if (entry.kind == EntryKind::folder)
                findings.push_back({FileFinding::Kind::misplaced, path,
                                    "a folder inside a machine's folder, where only the runs' files belong"});
            else
                findings.push_back(refused(entry, path));
        }
    }
    // Findings were added pass by pass, so they are put in path order here; two with the same path
    // have no fixed order.
    std::sort(findings.begin(), findings.end(),
              [](const FileFinding& a, const FileFinding& b) { return a.path < b.path; });
    check.findings = std::move(findings);
    return check;
}
