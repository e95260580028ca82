#pragma once
// One CSV line (RFC 4180) built cell by cell, in the number and text forms of the program's records.

#include "number_format.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>

/// A text as one CSV field: in double quotes, with quotes doubled, when it holds a comma, a double
/// quote, CR or LF; unchanged otherwise.
[[nodiscard]] std::string csv_field(std::string_view text);

/// Every cell but the first is preceded by a separator, so an empty cell is nothing between two
/// separators. Numbers in the shortest form that reads back as the same double ("nan", "inf", "-inf").
class CsvLine {
public:
    void text(std::string_view value) { next() += csv_field(value); }
    void number(double value) { next() += format_shortest(value); }
    void empty() { next(); }
    template <typename T>
    void optional_number(const std::optional<T>& value) {
        if (value)
            next() += std::to_string(*value);
        else
            empty();
    }
    /// The line with its CRLF end.
    [[nodiscard]] std::string finish() && {
        line_ += "\r\n";
        return std::move(line_);
    }

private:
    std::string& next() {
        if (!first_)
            line_ += ',';
        first_ = false;
        return line_;
    }
    std::string line_;
    bool first_ = true;
};
