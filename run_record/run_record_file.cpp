#include "run_record_file.h"

#include "record_check.h"

#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <string_view>
#include <system_error>
#include <utility>

#ifdef _WIN32
#include <io.h>
#include <sys/stat.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

// The file is reached through the C runtime's descriptors: they are the portable way to create a file
// only if it doesn't exist yet (std::ofstream can't refuse an existing file before C++23), to open it
// for appending only if it still exists, and to cut it back through the same open file. Paths go in as
// the platform's native strings (UTF-16 on Windows), so directories named outside the ANSI code page
// work.

namespace {
// Beyond this many runs in the same second something else is wrong; giving up beats looping forever.
constexpr int LAST_NAME_NUMBER = 9999;

#ifdef _WIN32
constexpr int CREATE_FLAGS = _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY;
constexpr int APPEND_FLAGS = _O_WRONLY | _O_APPEND | _O_BINARY;
constexpr int NEW_FILE_MODE = _S_IREAD | _S_IWRITE;
int open_file(const fs::path& path, int flags) {
    return _wopen(path.c_str(), flags, NEW_FILE_MODE);
}
std::optional<std::uintmax_t> file_size_of(int fd) {
    struct _stati64 status {};
    if (_fstati64(fd, &status) != 0)
        return std::nullopt;
    return static_cast<std::uintmax_t>(status.st_size);
}
long long write_some(int fd, const char* data, std::size_t size) {
    constexpr std::size_t CHUNK = 1u << 30; // _write counts in an unsigned int
    return _write(fd, data, static_cast<unsigned>(size < CHUNK ? size : CHUNK));
}
bool cut_to(int fd, std::uintmax_t size) {
    return _chsize_s(fd, static_cast<long long>(size)) == 0;
}
int close_file(int fd) {
    return _close(fd);
}
// _commit asks the system to write the file's buffers to the disk (FlushFileBuffers).
bool sync_file(int fd) {
    return _commit(fd) == 0;
}
// NTFS keeps a new file's directory entry with the file's own metadata: nothing more to sync.
void sync_directory(const fs::path&) {}
#else
constexpr int CREATE_FLAGS = O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC;
constexpr int APPEND_FLAGS = O_WRONLY | O_APPEND | O_CLOEXEC;
constexpr mode_t NEW_FILE_MODE = 0666; // less the umask, as any file the user creates
int open_file(const fs::path& path, int flags) {
    return ::open(path.c_str(), flags, NEW_FILE_MODE);
}
std::optional<std::uintmax_t> file_size_of(int fd) {
    struct stat status {};
    if (::fstat(fd, &status) != 0)
        return std::nullopt;
    return static_cast<std::uintmax_t>(status.st_size);
}
long long write_some(int fd, const char* data, std::size_t size) {
    return ::write(fd, data, size);
}
bool cut_to(int fd, std::uintmax_t size) {
    return ::ftruncate(fd, static_cast<off_t>(size)) == 0;
}
int close_file(int fd) {
    return ::close(fd);
}
bool sync_file(int fd) {
    int result = 0;
    do
        result = ::fsync(fd);
    while (result != 0 && errno == EINTR);
    return result == 0;
}
// A new file's name lives in its directory: the directory is synced too, so that a power cut can't
// leave the lines on the disk without a name to find them by. Best effort: some file systems can't
// sync a directory, and the file's lines are synced anyway.
void sync_directory(const fs::path& file) {
    const fs::path directory = file.has_parent_path() ? file.parent_path() : fs::path(".");
    const int fd = ::open(directory.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    (void)::fsync(fd);
    ::close(fd);
}
#endif

enum class Creation { created, taken, failed };

// Creates `path` empty, failing rather than touching a file that is already there.
Creation create_new(const fs::path& path) {
    const int fd = open_file(path, CREATE_FLAGS);
    if (fd < 0)
        return errno == EEXIST ? Creation::taken : Creation::failed;
    if (close_file(fd) != 0)
        return Creation::failed;
    sync_directory(path);
    return Creation::created;
}

fs::path numbered_name(const fs::path& directory, const std::string& stamp, int number) {
    std::string name("alignment_run_");
    name.append(stamp);
    if (number > 1)
        name.append("_").append(std::to_string(number));
    name.append(".csv");
    return directory / name;
}

// Writes all of `text` at the descriptor; on a short write the rest is tried until the system reports
// an error.
bool write_all(int fd, std::string_view text) {
    while (!text.empty()) {
        const long long n = write_some(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        text.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// Appends `lines` to the existing file `path`, `header` first while the file is empty (its creation
// wrote nothing, or the header's first write failed), and waits until the system reports them on the
// disk. On failure the file is cut back to its size before, so that writing the same lines again later
// doubles nothing.
bool append_lines(const fs::path& path, const std::string& header, const std::vector<std::string>& lines) {
    const int fd = open_file(path, APPEND_FLAGS);
    if (fd < 0)
        return false;
    const std::optional<std::uintmax_t> size_before = file_size_of(fd);
    if (!size_before) {
        close_file(fd);
        return false;
    }
    std::string text = *size_before == 0 ? header : std::string();
    for (const std::string& line : lines)
        text += line;

    // A line counts as written only once it is on the disk: lines only in the system's cache would be
    // lost in a power cut.
    const bool written = write_all(fd, text) && sync_file(fd);
    if (!written)
        cut_to(fd, *size_before); // where the system can't cut, the partial line stays: nothing to do then
    // A network share may report a failed write only when the file is closed; the descriptor is gone
    // then, so the cut goes by the path.
    if (close_file(fd) != 0) {
        std::error_code ignored;
        fs::resize_file(path, *size_before, ignored);
        return false;
    }
    return written;
}
} // namespace

NewFile write_new_file(const fs::path& path, std::string_view bytes) {
    const int fd = open_file(path, CREATE_FLAGS);
    if (fd < 0)
        return errno == EEXIST ? NewFile::taken : NewFile::failed;
    const bool written = write_all(fd, bytes) && sync_file(fd);
    if (close_file(fd) != 0 || !written) {
        std::error_code ignored;
        fs::remove(path, ignored);
        return NewFile::failed;
    }
    sync_directory(path);
    return NewFile::written;
}

RunRecordFile::RunRecordFile(fs::path directory, std::string header) : directory_(std::move(directory)) {
    const std::string_view cells = without_line_end(header);
    header_.append(cells).append(",").append(CHECK_COLUMN).append("\r\n");
    chain_ = chain_start(cells);
}

RunRecordFile RunRecordFile::continued(fs::path path, std::string header, std::string last_check) {
    RunRecordFile file(path.parent_path(), std::move(header));
    file.path_ = std::move(path);
    file.created_ = true;
    if (!last_check.empty()) {
        file.chain_ = last_check;
        file.last_check_ = std::move(last_check);
    }
    return file;
}

fs::path RunRecordFile::path() const {
    return path_;
}

bool RunRecordFile::append(const std::string& line, const std::string& stamp) {
    ChainedLine chained = chained_line(line, chain_);
    pending_.push_back(std::move(chained.line));
    chain_ = std::move(chained.check);

    if (!created_) {
        // A path chosen by an earlier, failed attempt is tried again first; only if someone else has
        // taken it since is a new name chosen, from this call's stamp.
        Creation creation = path_.empty() ? Creation::taken : create_new(path_);
        for (int number = 1; creation == Creation::taken && number <= LAST_NAME_NUMBER; ++number) {
            path_ = numbered_name(directory_, stamp, number);
            creation = create_new(path_);
        }
        if (creation != Creation::created)
            return false;
        created_ = true;
    }

    if (!append_lines(path_, header_, pending_))
        return false;
    pending_.clear();
    last_check_ = chain_;
    return true;
}
