#pragma once
// Where the record reader's bytes come from, a chunk at a time: a record's text already in memory, or
// its file, read as it goes so that a record of any length is never held whole.
//
// A file is read only when it is a regular file: a directory, a FIFO or a device named as a record is
// refused with the reason, and a FIFO is never waited on (it is opened without blocking, and refused
// once it shows what it is).

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>

/// A read that failed part way, with the system's reason in words ("input/output error").
class RecordSourceError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class RecordSource {
public:
    virtual ~RecordSource() = default;
    /// Up to `size` bytes into `into`; 0 only at the end. Throws RecordSourceError.
    [[nodiscard]] virtual std::size_t read(char* into, std::size_t size) = 0;
};

/// A text in memory; `text` must outlive the source.
class TextSource : public RecordSource {
public:
    explicit TextSource(std::string_view text) : text_(text) {}
    [[nodiscard]] std::size_t read(char* into, std::size_t size) override;

private:
    std::string_view text_;
};

/// A record's file, opened as made. GUI thread or any one thread.
class RecordFileSource : public RecordSource {
public:
    explicit RecordFileSource(const std::filesystem::path& path);
    ~RecordFileSource() override;
    RecordFileSource(const RecordFileSource&) = delete;
    RecordFileSource& operator=(const RecordFileSource&) = delete;

    /// Why the file can't be read, as the sentence's end after "can't be read: " ("permission denied",
    /// "it is a directory", "it is not a regular file", "there is no such file"); empty when it is open.
    [[nodiscard]] const std::string& refusal() const { return refusal_; }
    [[nodiscard]] std::size_t read(char* into, std::size_t size) override;

private:
    std::string refusal_;
#ifdef _WIN32
    std::ifstream in_;
#else
    int fd_ = -1;
#endif
};
