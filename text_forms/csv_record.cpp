#include "csv_record.h"

namespace {
// Reads one quoted field starting after its opening quote at `i`; true when its closing quote was
// found (and `i` is just past it), false when the text ended first.
bool read_quoted(std::string_view text, std::size_t& i, std::string& field) {
    while (i < text.size()) {
        if (text[i] != '"') {
            field += text[i++];
        } else if (i + 1 < text.size() && text[i + 1] == '"') {
            field += '"';
            i += 2;
        } else {
            ++i;
            return true;
        }
    }
    return false;
}
} // namespace

CsvRecord read_csv_record(std::string_view text, std::size_t begin) {
    CsvRecord record;
    record.begin = begin;
    record.last_separator = begin;
    std::size_t i = begin;
    const auto fail = [&](const char* why) {
        record.error = why;
        record.end = i;
        return record;
    };
    for (;;) {
        std::string field;
        if (i < text.size() && text[i] == '"') {
            ++i;
            if (!read_quoted(text, i, field)) {
                record.fields.push_back(std::move(field));
                record.end = text.size();
                return record;
            }
            if (i < text.size() && text[i] != ',' && text[i] != '\r' && text[i] != '\n')
                return fail("text after a closing quote");
        } else {
            while (i < text.size() && text[i] != ',' && text[i] != '\r' && text[i] != '\n') {
                if (text[i] == '"')
                    return fail("a quote inside an unquoted cell");
                field += text[i++];
            }
        }
        record.fields.push_back(std::move(field));
        if (i >= text.size()) {
            record.end = i;
            return record;
        }
        if (text[i] == ',') {
            record.last_separator = i++;
            continue;
        }
        if (text[i] == '\n')
            return fail("a line end without CR");
        // A CR: the record ends here if an LF follows; a CR that ends the text is a line end cut short.
        if (i + 1 >= text.size()) {
            record.end = text.size();
            return record;
        }
        if (text[i + 1] != '\n')
            return fail("a CR without LF outside quotes");
        record.end = i + 2;
        record.ended = true;
        return record;
    }
}
