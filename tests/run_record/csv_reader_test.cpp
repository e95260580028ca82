// The tests' CSV reader itself: the record tests are only as good as the reader that checks them.

#include "csv_reader.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {
// Two tables drive read_csv from opposite sides: texts that must split into the given rows, and
// texts that must end in CsvError. The accepting table uses the default line ends, under which
// both CRLF and a bare LF end a row. The rejecting table states the mode for each case, since a
// bare LF is an error only under CsvLineEnds::crlf.
struct ReadCase {
    const char* name;
    std::string text;
    std::vector<CsvRow> rows;
};
// GoogleTest prints a failing case through this; without it the parameter would show as raw bytes.
std::ostream& operator<<(std::ostream& out, const ReadCase& c) {
    return out << c.name;
}

class CsvReading : public testing::TestWithParam<ReadCase> {};

TEST_P(CsvReading, SplitsRowsAndFields) {
    EXPECT_EQ(read_csv(GetParam().text), GetParam().rows);
}

// A final line end adds no empty row, and empty text gives no rows at all. Commas separate fields,
// so the three in ",a,," make four.
INSTANTIATE_TEST_SUITE_P(
    Rfc4180, CsvReading,
    testing::Values(ReadCase{"Plain", "a,b\r\nc,d\r\n", {{"a", "b"}, {"c", "d"}}},
                    ReadCase{"LfLineEnds", "a,b\nc,d\n", {{"a", "b"}, {"c", "d"}}},
                    ReadCase{"NoFinalLineEnd", "a,b\r\nc", {{"a", "b"}, {"c"}}},
                    ReadCase{"EmptyText", "", {}},
                    ReadCase{"EmptyFields", ",a,,\r\n,\r\n", {{"", "a", "", ""}, {"", ""}}},
                    ReadCase{"QuotedComma", "\"a,b\",c\r\n", {{"a,b", "c"}}},
                    ReadCase{"DoubledQuotes", "\"say \"\"hi\"\"\",\"\"\"\"\r\n", {{"say \"hi\"", "\""}}},
                    ReadCase{"EmptyQuoted", "\"\",x\r\n", {{"", "x"}}},
                    ReadCase{"LineBreaksInsideQuotes",
                             "\"a\r\nb\",\"c\nd\",\"e\rf\"\r\nnext\r\n",
                             {{"a\r\nb", "c\nd", "e\rf"}, {"next"}}},
                    ReadCase{"Utf8Untouched", "Prüfung,90°\r\n", {{"Prüfung", "90°"}}}),
    [](const testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

struct MalformedCase {
    const char* name;
    std::string text;
    CsvLineEnds line_ends;
};
std::ostream& operator<<(std::ostream& out, const MalformedCase& c) {
    return out << c.name;
}

class MalformedCsv : public testing::TestWithParam<MalformedCase> {};

TEST_P(MalformedCsv, Throws) {
    EXPECT_THROW((void)read_csv(GetParam().text, GetParam().line_ends), CsvError);
}

INSTANTIATE_TEST_SUITE_P(
    Rfc4180, MalformedCsv,
    testing::Values(MalformedCase{"QuoteInUnquotedField", "a\"b,c\r\n", CsvLineEnds::crlf_or_lf},
                    MalformedCase{"UnterminatedQuote", "a,\"bc\r\n", CsvLineEnds::crlf_or_lf},
                    MalformedCase{"TextAfterClosingQuote", "\"a\"b,c\r\n", CsvLineEnds::crlf_or_lf},
                    MalformedCase{"LoneCr", "a\rb\r\n", CsvLineEnds::crlf_or_lf},
                    MalformedCase{"BareLfWhereCrlfRequired", "a,b\r\nc\nd\r\n", CsvLineEnds::crlf}),
    [](const testing::TestParamInfo<MalformedCase>& info) { return std::string(info.param.name); });

// Strict mode concerns only the line ends between rows. The LF here stands inside quotes, so it is
// data and stays in the cell.
TEST(CsvReading, StrictLineEndsStillAllowLfInsideQuotes) {
    EXPECT_EQ(read_csv("\"a\nb\",c\r\n", CsvLineEnds::crlf), (std::vector<CsvRow>{{"a\nb", "c"}}));
}
} // namespace
