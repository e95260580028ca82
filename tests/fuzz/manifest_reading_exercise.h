#pragma once
// The manifest reader as the history's index and Check files use it, on a file's bytes: the manifest
// read, then what it gave checked. Shared by the manifest fuzzer and by the replay of its corpus and
// findings in the normal suite.

#include <string_view>

/// What became of one input.
enum class ManifestOutcome {
    read,    ///< a manifest
    refused, ///< refused with its reason
};

/// Reads `bytes` as a manifest. A result that breaks the reader's promises (neither a manifest nor a
/// reason, or both; a file name that is a path; a size that is no number of bytes; a manifest without
/// its machine or date; one that, written again, reads back otherwise) is raised as std::logic_error,
/// so the fuzzer reports it like a crash.
[[nodiscard]] ManifestOutcome exercise_manifest_reading(std::string_view bytes);
