#include "record_source.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <system_error>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {
// The system's words for `error`, to go on a sentence: "permission denied".
std::string reason_of(int error) {
    if (error == ENOENT)
        return "there is no such file";
    std::string words = std::generic_category().message(error);
    if (!words.empty())
        words.front() = static_cast<char>(std::tolower(static_cast<unsigned char>(words.front())));
    return words;
}
} // namespace

std::size_t TextSource::read(char* into, std::size_t size) {
    const std::size_t n = std::min(size, text_.size());
    std::memcpy(into, text_.data(), n);
    text_.remove_prefix(n);
    return n;
}

#ifdef _WIN32
// No FIFOs to wait on here: a status first tells a directory or a device from a file, then the file
// is read through the library.
RecordFileSource::RecordFileSource(const fs::path& path) {
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    if (!fs::exists(status))
        refusal_ = "there is no such file";
    else if (fs::is_directory(status))
        refusal_ = "it is a directory";
    else if (!fs::is_regular_file(status))
        refusal_ = "it is not a regular file";
    if (!refusal_.empty())
        return;
    errno = 0;
    in_.open(path, std::ios::binary);
    if (!in_)
        refusal_ = errno != 0 ? reason_of(errno) : "it can't be opened";
}

RecordFileSource::~RecordFileSource() = default;

std::size_t RecordFileSource::read(char* into, std::size_t size) {
    in_.read(into, static_cast<std::streamsize>(size));
    if (in_.bad())
        throw RecordSourceError("reading it failed");
    return static_cast<std::size_t>(in_.gcount());
}
#else
// Opened without blocking, so that a FIFO returns at once rather than waiting for a writer; what it
// is then shows on the open file itself, with no gap for another file to take its name.
RecordFileSource::RecordFileSource(const fs::path& path) {
    fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd_ < 0) {
        refusal_ = reason_of(errno);
        return;
    }
    struct stat status {};
    if (::fstat(fd_, &status) != 0)
        refusal_ = reason_of(errno);
    else if (S_ISDIR(status.st_mode))
        refusal_ = "it is a directory";
    else if (!S_ISREG(status.st_mode))
        refusal_ = "it is not a regular file";
    if (!refusal_.empty()) {
        ::close(fd_);
        fd_ = -1;
    }
}

RecordFileSource::~RecordFileSource() {
    if (fd_ >= 0)
        ::close(fd_);
}

std::size_t RecordFileSource::read(char* into, std::size_t size) {
    for (;;) {
        const ssize_t n = ::read(fd_, into, size);
        if (n >= 0)
            return static_cast<std::size_t>(n);
        if (errno != EINTR)
            throw RecordSourceError(reason_of(errno));
    }
}
#endif
