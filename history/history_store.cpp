/*
 * Saves a run by checking or making the folder's marker, copying the run's files into the
 * machine's folder and writing the manifest last. Files are only ever created under free names, so
 * nothing already in the history is overwritten, by this PC or another. A save that fails midway
 * leaves its placed files there; repeating it recognises them by hash, and a finished run by its
 * manifest's file list, so no second copy is made. The before_write_ hook, where set, runs ahead
 * of each attempt to create a file.
 */
#include "history_store.h"

#include "folder_file.h"
#include "machine_name.h"
#include "path_text.h"
#include "qt_path.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QSysInfo>

#include <chrono>
#include <system_error>
#include <thread>

namespace {

// Names run from "<stem>" through "<stem>_2" to "<stem>_1000"; once all are taken the save fails.
constexpr int MAX_NAME_TRIES = 1000;
constexpr int MARKER_WAITS = 20; // times MARKER_WAIT_MS: a second at most
constexpr int MARKER_WAIT_MS = 50;

// "<stem>.<ext>", then "<stem>_2.<ext>" ...; `suffix` is everything after the stem (".pdf",
// ".manifest.json").
[[nodiscard]] std::filesystem::path candidate(const std::filesystem::path& folder, const std::string& stem,
                                              const std::string& suffix, int n) {
    return folder /
           fs_path(QString::fromStdString(n == 1 ? stem + suffix : stem + "_" + std::to_string(n) + suffix));
}

[[nodiscard]] std::string name_of(const std::filesystem::path& path) {
    return path_text(path.filename());
}

} // namespace

std::filesystem::path default_history_folder() {
    return fs_path(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)) / "alignment_history";
}

std::filesystem::path history_folder(const HistorySettings& settings) {
    return settings.folder.empty() ? default_history_folder()
                                   : fs_path(QString::fromStdString(settings.folder));
}

// Returns "" on success, the exact word "exists" when the name is taken, or else the system's
// reason. Callers compare with that word to tell a lost race from a real failure.
std::string create_new_file(const std::filesystem::path& path, const QByteArray& bytes) {
    QFile file(qt_path(path));
    // NewOnly makes the check and the creation one step, so a file that appears after the caller
    // looked is not overwritten.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return file.exists() ? "exists" : file.errorString().toStdString();
    const bool written = file.write(bytes) == bytes.size() && file.flush();
    if (!written) {
        // Taken before close(), which resets the error string. The partial file is then removed so
        // that it doesn't hold the name.
        std::string reason = file.errorString().toStdString();
        file.close();
        file.remove();
        return reason;
    }
    file.close();
    return {};
}

HistoryStore::HistoryStore(std::filesystem::path root, BeforeWrite before_write, bool may_make_root,
                           MarkerMemory marker)
    : root_(std::move(root)), before_write_(std::move(before_write)), may_make_root_(may_make_root),
      marker_(std::move(marker)) {}

// Returns the marker's id, or "" with `failure` set. A first use creates the root and its marker
// here.
std::string HistoryStore::reach_root(std::string& failure) const {
    const std::string seen = marker_.seen ? marker_.seen() : std::string();
    const MarkerRead there = read_history_marker(root_);
    // Judged before anything is made, so a bare mount point where this PC once saw a marker
    // doesn't get a new one. Past this check, a missing marker means that none was remembered.
    if (const std::string mismatch = marker_mismatch(there, seen); !mismatch.empty()) {
        failure = path_text(root_) + ": the history is not reachable: " + mismatch;
        return {};
    }
    std::string id = there.id;
    if (there.missing) {
        // The history's first use: the default folder made now, or a configured one (made by hand, or
        // an earlier version's history) given its marker.
        if (!QDir().mkpath(qt_path(root_))) {
            failure = path_text(root_) + ": the folder can't be made";
            return {};
        }
        const std::filesystem::path path = root_ / HISTORY_MARKER_NAME;
        const std::string made = new_marker_id();
        if (before_write_)
            before_write_(path);
        // Of two PCs starting the same history only one creates the file; the other takes over
        // that one's id, so both remember the same.
        if (const std::string error = create_new_file(path, history_marker_text(made)); error.empty()) {
            id = made;
        } else if (error == "exists") {
            // Another PC's first save, a moment ago: its marker may be caught before its bytes are in.
            MarkerRead theirs = read_history_marker(root_);
            // A half-written marker reads as refused with an empty id, so it is read again up to
            // 20 times. One that has vanished ends the wait at once.
            for (int wait = 0; wait < MARKER_WAITS && theirs.id.empty() && !theirs.missing; ++wait) {
                std::this_thread::sleep_for(std::chrono::milliseconds(MARKER_WAIT_MS));
                theirs = read_history_marker(root_);
            }
            if (theirs.id.empty()) {
                failure = path_text(path) + ": " + (theirs.refusal.empty() ? "missing" : theirs.refusal);
                return {};
            }
            id = theirs.id;
        } else {
            failure = path_text(path) + ": " + error;
            return {};
        }
    }
    // Remembered before any run's file is written: a share gone in the middle is then told apart too.
    if (marker_.remember && id != seen)
        marker_.remember(id);
    return id;
}

StoredRun HistoryStore::add_run(const RunSummary& summary, const std::vector<RunFile>& files) const {
    StoredRun out;
    out.folder = root_ / machine_folder(summary.machine);
    // Clears only the list returned; files already placed stay on disk for the next try to find.
    const auto fail = [&](const std::filesystem::path& where, const std::string& why) {
        out.failure = path_text(where) + ": " + why;
        out.files.clear();
        return out;
    };
    // Must come before reach_root(), which would create the missing folder as a first use.
    if (!may_make_root_ && !QFileInfo(qt_path(root_)).isDir())
        return fail(root_, "the history is not reachable: the folder isn't there (a share not connected, or "
                           "the folder moved?); it is never made by a save");
    if (std::string failure; reach_root(failure).empty()) {
        // This text already names the path, so it doesn't go through fail(), which would put
        // another in front.
        out.failure = std::move(failure);
        return out;
    }
    if (!QDir().mkpath(qt_path(out.folder)))
        return fail(out.folder, "the folder can't be made");
    // Never written through a link out of the history, nor into what another PC put there instead.
    if (const FolderEntry entry = folder_entry(root_, out.folder); entry.kind != EntryKind::folder)
        return fail(out.folder, entry.words);

    Manifest manifest;
    manifest.run = summary;
    manifest.run.machine = machine_shown(summary.machine);
    manifest.saved_by = QSysInfo::machineHostName().toStdString();
    std::string manifest_stem;
    for (const RunFile& file : files) {
        std::error_code ignored;
        // Made absolute first, because a bare name such as "report.pdf" has an empty parent path.
        const std::filesystem::path source_folder =
            std::filesystem::absolute(file.source, ignored).parent_path();
        const FolderFileRead in = read_folder_file(source_folder, file.source, RUN_FILE_MAX_BYTES);
        if (!in.bytes)
            return fail(file.source, in.refusal);
        // The hash, the size and the copy all come from this one buffer, so the manifest matches
        // what was written even if the source changes meanwhile.
        const QByteArray& bytes = *in.bytes;
        const std::string sha = sha256_hex(bytes);
        const std::string stem = path_text(file.source.stem());
        const std::string suffix = path_text(file.source.extension());
        std::filesystem::path placed;
        // n moves on only past a name held by different content. If report.pdf holds another
        // report, report_2.pdf is tried; if it holds these same bytes, it is reused. After a lost
        // race the same n is looked at again, since the other PC may have stored this very file.
        for (int n = 1; n <= MAX_NAME_TRIES && placed.empty();) {
            const std::filesystem::path target = candidate(out.folder, stem, suffix, n);
            if (folder_entry(out.folder, target).kind != EntryKind::missing) {
                const FolderFileHash there = hash_folder_file(root_, target, bytes.size());
                if (there.refusal.empty() && !there.longer && there.sha256 == sha)
                    placed = target; // this very file, kept by an earlier try
                else
                    ++n;
                continue;
            }
            if (before_write_)
                before_write_(target);
            const std::string error = create_new_file(target, bytes);
            if (error.empty())
                placed = target;
            else if (error != "exists") // another PC took the name a moment ago: look again
                return fail(target, error);
        }
        if (placed.empty())
            return fail(out.folder, "no free name for " + stem + suffix);
        out.files.push_back(placed);
        manifest.files.push_back({file.role, name_of(placed), static_cast<std::int64_t>(bytes.size()), sha});
        // The first file names the manifest until one with the role "pdf" takes over. The stem is
        // that of the placed file, so report_2.pdf leads to report_2.manifest.json.
        if (manifest_stem.empty() || file.role == "pdf")
            manifest_stem = path_text(placed.stem());
    }

    // Written after all the files, so a manifest never lists one that was not placed.
    const QByteArray json = manifest_json(manifest);
    for (int n = 1; n <= MAX_NAME_TRIES;) {
        const std::filesystem::path target = candidate(out.folder, manifest_stem, MANIFEST_SUFFIX, n);
        if (folder_entry(out.folder, target).kind != EntryKind::missing) {
            const ManifestRead there = read_manifest(target);
            // Only the file lists are compared; the manifest found is kept as it is, even if other
            // details of this run differ. Saving the same report again reuses report.pdf, arrives
            // at report.manifest.json and returns ok without writing.
            if (there.manifest && there.manifest->files == manifest.files) {
                out.manifest = target; // the run is in the history already
                out.ok = true;
                return out;
            }
            ++n;
            continue;
        }
        if (before_write_)
            before_write_(target);
        const std::string error = create_new_file(target, json);
        if (error.empty()) {
            out.manifest = target;
            out.ok = true;
            return out;
        }
        // On "exists" the loop looks at the same name again, so a manifest just written by another
        // PC for the same files counts as this run.
        if (error != "exists")
            return fail(target, error);
    }
    return fail(out.folder, "no free name for the manifest of " + manifest_stem);
}
