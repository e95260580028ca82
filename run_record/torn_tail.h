#pragma once
// A record's last line cut short (the program stopped while writing it) is set aside before the run
// goes on in the record: its bytes go to a file of their own beside the record, and the record is cut
// back to its whole lines, so that no torn line stands between the lines before and after it and no
// byte of it is lost.

#include <cstddef>
#include <filesystem>
#include <string>

/// What came of setting a torn tail aside.
struct TornTail {
    bool ok = false;
    std::filesystem::path side; ///< where the torn bytes are kept: "<record>.torn" ("<record>.2.torn" ...)
    std::string error;          ///< why not, when not ok; the record is then as it was
};

/// Writes the bytes of `record` after its first `whole_size` into a new side file, then cuts `record`
/// back to `whole_size`. Nothing is cut unless the side file holds every torn byte.
[[nodiscard]] TornTail set_torn_tail_aside(const std::filesystem::path& record, std::size_t whole_size);
