#pragma once
// Reading the CSV text that CsvLine writes (RFC 4180 with CRLF line ends), one record at a time, with
// where each record lies in the text, so that a reader can name its line and hash its bytes.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

/// One record of a CSV text, its fields unquoted.
struct CsvRecord {
    std::vector<std::string> fields;
    std::size_t begin = 0; ///< offset of its first byte in the text
    std::size_t end = 0;   ///< offset just past its CRLF (or the end of the text, when it has none)
    /// Offset of the separator before its last field; `begin` when the record has a single field.
    std::size_t last_separator = 0;
    bool ended = false; ///< closed by CRLF; false when the text ended first (inside a quote too)
    std::string error;  ///< why the text is not CSV here ("a quote inside an unquoted cell"); empty if it is
};

/// The record that starts at offset `begin` of `text` (before its end). Line breaks inside quotes
/// belong to the field. A CR or LF outside quotes that is not CRLF is an error, except a CR that is the
/// text's last byte (a line end cut short: the record is not ended).
[[nodiscard]] CsvRecord read_csv_record(std::string_view text, std::size_t begin);
