#pragma once
// The record reader as reopening a run will use it, on a file's bytes: the record read for a
// configuration of eight channels, then what it gave checked. Shared by the record fuzzer and by the
// replay of its corpus and findings in the normal suite.

#include <string_view>

/// What became of one input.
enum class RecordOutcome {
    read,    ///< events read
    refused, ///< refused with a message
};

/// Reads `bytes` as a record. A result that breaks the reader's promises (neither events nor a refusal,
/// a message that doesn't name the file and the line, events that don't read back as themselves once
/// written again) is raised as std::logic_error, so the fuzzer reports it like a crash.
[[nodiscard]] RecordOutcome exercise_record_reading(std::string_view bytes);
