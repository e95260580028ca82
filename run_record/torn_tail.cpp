#include "torn_tail.h"

#include "path_text.h"
#include "run_record_file.h"

#include <fstream>
#include <iterator>
#include <system_error>

namespace fs = std::filesystem;

namespace {
// Beyond this many torn tails of one record something else is wrong.
constexpr int LAST_SIDE_NUMBER = 999;

fs::path side_name(const fs::path& record, int number) {
    std::string suffix;
    if (number > 1)
        suffix.append(".").append(std::to_string(number));
    suffix.append(".torn");
    fs::path side = record;
    side += suffix;
    return side;
}
} // namespace

TornTail set_torn_tail_aside(const fs::path& record, std::size_t whole_size) {
    TornTail result;
    std::string tail;
    {
        std::ifstream in(record, std::ios::binary);
        if (!in)
            return {false, {}, path_text(record) + " can't be read."};
        in.seekg(static_cast<std::streamoff>(whole_size));
        tail.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (in.bad())
            return {false, {}, path_text(record) + " can't be read."};
    }
    // The torn bytes go into a side file of their own, on the disk before the record is cut back.
    NewFile side = NewFile::taken;
    for (int number = 1; number <= LAST_SIDE_NUMBER && side == NewFile::taken; ++number) {
        result.side = side_name(record, number);
        side = write_new_file(result.side, tail);
    }
    if (side != NewFile::written)
        return {false, result.side, path_text(result.side) + " can't be written."};
    std::error_code error;
    fs::resize_file(record, whole_size, error);
    if (error)
        return {false, result.side, path_text(record) + " can't be cut back to its whole lines."};
    result.ok = true;
    return result;
}
