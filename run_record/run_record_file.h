#pragma once
// The record file of a verification run: created at its first event in the directory given (the working
// directory by default), each line appended and put on the disk at once (fsync; FlushFileBuffers on
// Windows) before the event counts as recorded. A crash of the program loses nothing recorded (the
// lines are in the system's hands once written); a power cut or a system crash loses nothing recorded
// either (they are on the disk once synced). An event whose line failed is not recorded, and its line
// is written with the next event's.
//
// Every line gets its check (record_check.h) as its last cell when it is appended, chained to the line
// before it; a line kept after a failed write keeps its check, and is written before the lines chained
// to it, so the chain holds however often a write fails.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

/// What came of writing a new file.
enum class NewFile { written, taken, failed };

/// Writes `bytes` into a new file at `path`, never over a file already there (`taken` then), and waits
/// until the system reports it on the disk with its name. On failure nothing is left at `path`.
[[nodiscard]] NewFile write_new_file(const std::filesystem::path& path, std::string_view bytes);

/// Appends a run's lines to "alignment_run_YYYYMMDD_HHMMSS.csv". A line that can't be written is kept
/// and written before the next one, so a failure loses nothing that a later success can still save.
/// GUI thread; one object per run.
class RunRecordFile {
public:
    /// `directory`: where the file goes (the working directory: an empty path); `header`: its first
    /// line (its CRLF end optional), to which the check column is added.
    RunRecordFile(std::filesystem::path directory, std::string header);

    /// Goes on with the existing record at `path`, of `header`'s columns, whose last whole line has the
    /// check `last_check` (empty: it holds the header alone): the next append writes after it, chained
    /// to it. The file must end with that line (a torn last line cut off first, torn_tail.h).
    [[nodiscard]] static RunRecordFile continued(std::filesystem::path path, std::string header,
                                                 std::string last_check);

    /// Creates the file at the first call, named with `stamp` ("YYYYMMDD_HHMMSS", local time; a name
    /// already taken gets "_2", "_3" ... before ".csv"), then appends every line still pending and
    /// `line` with its check added (its CRLF end optional), and puts them on the disk. Returns false when the
    /// file can't be created, written or synced; the lines stay pending, and a partly written line is cut off
    /// again where that is possible.
    [[nodiscard]] bool append(const std::string& line, const std::string& stamp);

    /// The file's path, chosen at the first append and kept (a failed creation is tried again at the
    /// same path, unless another file has taken it meanwhile); empty before. Relative to the working
    /// directory when `directory` was empty.
    [[nodiscard]] std::filesystem::path path() const;
    [[nodiscard]] bool created() const { return created_; }
    [[nodiscard]] std::size_t pending_lines() const { return pending_.size(); }
    /// The check of the last line on the disk: it stands for the whole record up to that line, and
    /// names the record as a report made from it saw it. Empty until a line has been written.
    [[nodiscard]] const std::string& last_check() const { return last_check_; }

private:
    std::filesystem::path directory_;
    std::string header_;
    std::filesystem::path path_;
    bool created_ = false;
    std::vector<std::string> pending_;
    std::string chain_;      ///< the check of the latest line appended, written or pending
    std::string last_check_; ///< the check of the latest line written
};
