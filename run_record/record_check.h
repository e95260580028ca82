#pragma once
// The check that chains each line of a run's record to the line before it, so that a line changed,
// removed or put in after the record was written shows (docs/verification.md, "The check column").
// The check is the record's last column, after every other one.
//
// The chain starts from the SHA-256 of the header's other cells as they stand in the file; each line's
// check is the SHA-256 of the check before it (64 lowercase hex digits) followed by the line's other
// cells as they stand in the file (the bytes before the comma that precedes the check, quotes and
// all, without the line end). Checks are written as 64 lowercase hex digits.

#include <string>
#include <string_view>

/// The check column's name, which is also what the header line holds in it.
inline constexpr std::string_view CHECK_COLUMN = "check";

/// Lowercase hex SHA-256 of `previous_check` followed by `cells`: a line's check, `cells` being the
/// line's text before the comma that precedes its check.
[[nodiscard]] std::string record_check(std::string_view previous_check, std::string_view cells);

/// Where the chain starts: the lowercase hex SHA-256 of the header's cells other than the check
/// column, as in the file (no line end).
[[nodiscard]] std::string chain_start(std::string_view header_cells);

/// A line of the record with its check, and that check.
struct ChainedLine {
    std::string line;  ///< `cells`, a comma, the check, CRLF
    std::string check; ///< the line's check, the next line's `previous_check`
};

/// `line` (one CSV line, its CRLF end optional) with its check cell added last.
[[nodiscard]] ChainedLine chained_line(std::string_view line, std::string_view previous_check);

/// `line` without its CRLF (or LF) end, if it has one.
[[nodiscard]] std::string_view without_line_end(std::string_view line);
