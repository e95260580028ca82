#include "folder_file.h"

#include "path_text.h"
#include "qt_path.h"

#include <QCryptographicHash>
#include <QFile>

#include <algorithm>
#include <limits>
#include <system_error>

#ifndef _WIN32
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

constexpr std::int64_t PIECE = 64 * 1024;

// `inner` lies in `outer` (or is it); both canonical.
[[nodiscard]] bool lies_in(const fs::path& inner, const fs::path& outer) {
    auto i = inner.begin();
    for (auto o = outer.begin(); o != outer.end(); ++o, ++i)
        if (i == inner.end() || *i != *o)
            return false;
    return true;
}

// Where a chain of links that ends in nothing (or goes round in a circle) would lead: each link's
// target in turn, every existing folder on the way resolved.
[[nodiscard]] fs::path dangling_end(const fs::path& path) {
    constexpr int MAX_LINKS = 40; // as many as the system follows
    std::error_code ignored;
    fs::path at = fs::absolute(path, ignored);
    for (int hop = 0; hop < MAX_LINKS && fs::is_symlink(fs::symlink_status(at, ignored)); ++hop) {
        const fs::path next = (at.parent_path() / fs::read_symlink(at, ignored)).lexically_normal();
        std::error_code error;
        const fs::path resolved = fs::weakly_canonical(next, error);
        at = error ? next : resolved; // a circle: its links stay as they are
    }
    return at;
}

[[nodiscard]] FolderEntry led_out(bool is_link, const fs::path& to) {
    return {EntryKind::link_out,
            {},
            (is_link ? "a link that leads out of the folder (to "
                     : "reached through a link out of the folder (to ") +
                path_text(to) + ")"};
}

[[nodiscard]] FolderEntry of_type(fs::file_type type, const fs::path& resolved) {
    switch (type) {
    case fs::file_type::regular:
        return {EntryKind::file, resolved, {}};
    case fs::file_type::directory:
        return {EntryKind::folder, resolved, "a folder, not a file"};
    case fs::file_type::fifo:
        return {EntryKind::special, {}, "a FIFO, not a file"};
    case fs::file_type::character:
    case fs::file_type::block:
        return {EntryKind::special, {}, "a device, not a file"};
    case fs::file_type::socket:
        return {EntryKind::special, {}, "a socket, not a file"};
    default:
        return {EntryKind::special, {}, "neither a file nor a folder"};
    }
}

// The regular file at `resolved` opened into `file`; "" or why not. Never blocks: on POSIX it is
// opened non-blocking without following a last link, and taken only when it is a regular file once
// open, so that a FIFO or a link put in its place since it was looked at is refused too.
[[nodiscard]] std::string open_regular(const fs::path& resolved, QFile& file) {
#ifdef _WIN32
    file.setFileName(qt_path(resolved));
    if (!file.open(QIODevice::ReadOnly))
        return "can't be read: " + file.errorString().toStdString();
#else
    const int fd = ::open(resolved.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return "can't be read: " + std::generic_category().message(errno);
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return "no regular file any more";
    }
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return "can't be read: " + file.errorString().toStdString();
    }
#endif
    return {};
}

// Opens the entry as a regular file of `folder`; "" or why not.
[[nodiscard]] std::string open_in(const fs::path& folder, const fs::path& path, QFile& file) {
    const FolderEntry entry = folder_entry(folder, path);
    if (entry.kind != EntryKind::file)
        return entry.words;
    return open_regular(entry.resolved, file);
}

// Reads `file` in pieces up to `limit` bytes, handing each piece to `take`; "" or why not.
template <class Take>
[[nodiscard]] std::string read_up_to(QFile& file, std::int64_t limit, std::int64_t& got, Take&& take) {
    QByteArray piece(static_cast<qsizetype>(PIECE), Qt::Uninitialized);
    while (got < limit) {
        const qint64 n = file.read(piece.data(), std::min(PIECE, limit - got));
        if (n < 0)
            return "can't be read: " + file.errorString().toStdString();
        if (n == 0)
            break;
        take(piece.constData(), n);
        got += n;
    }
    return {};
}

// `max_bytes` + 1, the most a reading takes, kept from overflowing.
[[nodiscard]] std::int64_t one_more(std::int64_t max_bytes) {
    return std::clamp<std::int64_t>(max_bytes, 0, std::numeric_limits<std::int64_t>::max() - 1) + 1;
}

} // namespace

FolderEntry folder_entry(const fs::path& folder, const fs::path& path) {
    std::error_code error;
    const fs::file_status own = fs::symlink_status(path, error);
    if (own.type() == fs::file_type::not_found)
        return {EntryKind::missing, {}, "missing"};
    if (error)
        return {EntryKind::unknown, {}, "can't be told what it is: " + error.message()};
    const fs::path base = fs::canonical(folder, error);
    if (error)
        return {EntryKind::unknown, {}, "its folder can't be read: " + error.message()};
    const bool is_link = fs::is_symlink(own);
    const fs::path resolved = fs::canonical(path, error);
    if (error) {
        // A link to nothing, or in a circle; where it would lead still tells whether it leaves.
        std::error_code ignored;
        const fs::path would = dangling_end(path);
        if (!lies_in(would, base))
            return led_out(is_link, would);
        const fs::path target = fs::read_symlink(path, ignored);
        return {EntryKind::broken_link,
                {},
                is_link ? "a link to nothing (" + path_text(target) + ")"
                        : "reached through a link to nothing"};
    }
    if (!lies_in(resolved, base))
        return led_out(is_link, resolved);
    const fs::file_status status = fs::status(resolved, error);
    if (error)
        return {EntryKind::unknown, {}, "can't be told what it is: " + error.message()};
    return of_type(status.type(), resolved);
}

std::string bytes_text(std::int64_t bytes) {
    constexpr std::int64_t MIB = 1024 * 1024;
    if (bytes >= MIB && bytes % MIB == 0)
        return std::to_string(bytes / MIB) + " MiB";
    return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
}

FolderFileRead read_folder_file(const fs::path& folder, const fs::path& path, std::int64_t max_bytes) {
    QFile file;
    if (std::string refusal = open_in(folder, path, file); !refusal.empty())
        return {std::nullopt, std::move(refusal)};
    const std::string larger = "larger than " + bytes_text(max_bytes);
    if (file.size() > max_bytes)
        return {std::nullopt, larger};
    QByteArray bytes;
    bytes.reserve(static_cast<qsizetype>(file.size()));
    std::int64_t got = 0;
    const std::string refusal = read_up_to(file, one_more(max_bytes), got, [&](const char* data, qint64 n) {
        bytes.append(data, static_cast<qsizetype>(n));
    });
    if (!refusal.empty())
        return {std::nullopt, refusal};
    if (got > max_bytes)
        return {std::nullopt, larger}; // it grew while being read
    return {std::move(bytes), {}};
}

FolderFileHash hash_folder_file(const fs::path& folder, const fs::path& path, std::int64_t max_bytes) {
    FolderFileHash out;
    QFile file;
    if (out.refusal = open_in(folder, path, file); !out.refusal.empty())
        return out;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    out.refusal = read_up_to(file, one_more(max_bytes), out.size, [&](const char* data, qint64 n) {
        hash.addData(QByteArrayView(data, static_cast<qsizetype>(n)));
    });
    if (!out.refusal.empty())
        return out;
    out.longer = out.size > max_bytes;
    out.sha256 = hash.result().toHex().toStdString();
    return out;
}
