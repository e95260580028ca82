// The record's lines as a CSV reader sees them: the header's columns, what each event fills, numbers
// that read back as the same double, and texts that come back unchanged.

#include "csv_line.h"
#include "csv_reader.h"
#include "record_lines.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <numbers>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace {
// Serves two purposes: the expected value for cells that must read "nan", and what number_in
// returns for a cell that isn't a number.
constexpr double NAN_VALUE = std::numeric_limits<double>::quiet_NaN();
constexpr double INF = std::numeric_limits<double>::infinity();

// The size of this list, 8, is also the index of the first channel column, so the header tests
// count their offsets from it.
const std::vector<std::string> LEADING_COLUMNS = {"time",     "event", "machine",         "specimen",
                                                  "operator", "load",  "orientation_deg", "frames"};

// The alignment adjustment's columns, after the probe's and the zero's.
const std::vector<std::string> ADJUSTMENT_COLUMNS = {"adjuster",
                                                     "amount",
                                                     "toward_deg",
                                                     "advice_concentricity_amount",
                                                     "advice_concentricity_toward_deg",
                                                     "advice_angularity_amount",
                                                     "advice_angularity_toward_deg",
                                                     "advice_basis"};
// The run's choices, after the adjustment's.
const std::vector<std::string> CHOICE_COLUMNS = {"plan", "criterion"};

// Puts the plane's letter before seven fixed names, so "A" gives "A_eps_ax" to "A_class". Two
// planes make the 14 columns that the width check below counts.
std::vector<std::string> plane_columns(const std::string& plane) {
    std::vector<std::string> columns;
    for (const char* name :
         {"eps_ax", "eps_bx", "eps_by", "eps_b_mag", "phi_deg", "percent_bending", "class"})
        columns.push_back(plane + "_" + name);
    return columns;
}

// ---- header ----

TEST(RecordHeader, NamesEveryColumnInOrder) {
    // The expected row is put together group by group in the header's order. For channels 2, 5 and
    // 9 that is 8 + 9 + 14 + 4 + 8 + 2 + 3 = 48 columns.
    std::vector<std::string> expected = LEADING_COLUMNS;
    for (const char* column : {"ch2_mean", "ch2_std", "ch2_zero", "ch5_mean", "ch5_std", "ch5_zero",
                               "ch9_mean", "ch9_std", "ch9_zero"})
        expected.emplace_back(column);
    for (const char* plane : {"A", "B"}) {
        const auto columns = plane_columns(plane);
        expected.insert(expected.end(), columns.begin(), columns.end());
    }
    for (const char* column : {"probe_serial", "probe_calibration_due", "probe_end", "zero_mode"})
        expected.emplace_back(column);
    expected.insert(expected.end(), ADJUSTMENT_COLUMNS.begin(), ADJUSTMENT_COLUMNS.end());
    expected.insert(expected.end(), CHOICE_COLUMNS.begin(), CHOICE_COLUMNS.end());
    // The n_eff columns stand at the very end, apart from the mean, std and zero of their channel,
    // so they come after the choices here too.
    for (const char* column : {"ch2_n_eff", "ch5_n_eff", "ch9_n_eff"})
        expected.emplace_back(column);
    const std::string header = record_header({2, 5, 9});
    EXPECT_TRUE(header.ends_with("\r\n"));
    // Comparing the whole result with a list of one row also catches a second row, a missing
    // column or two columns swapped.
    EXPECT_EQ(read_csv(header, CsvLineEnds::crlf), (std::vector<CsvRow>{expected}));
}

struct HeaderCase {
    const char* name;
    std::vector<int> configured;
    std::vector<int> ascending; ///< the channels the header must name, in its order
};
// GoogleTest prints a parameter through this operator when a case fails, so the message shows the
// case's name rather than its raw bytes.
std::ostream& operator<<(std::ostream& out, const HeaderCase& c) {
    return out << c.name;
}

class RecordHeaderChannels : public testing::TestWithParam<HeaderCase> {};

TEST_P(RecordHeaderChannels, NamesEachChannelOnceInAscendingOrder) {
    const auto rows = read_csv(record_header(GetParam().configured), CsvLineEnds::crlf);
    // An assertion rather than an expectation, because rows[0] is taken on the next line.
    ASSERT_EQ(rows.size(), 1u);
    const CsvRow& header = rows[0];
    const std::size_t channel_count = GetParam().ascending.size();
    // 14 is two planes of seven columns and 4 the probe's and zero mode's columns. Each channel
    // counts four times: three cells near the front and one at the end. Stopping here on a wrong
    // width keeps the index arithmetic below inside the row.
    ASSERT_EQ(header.size(), LEADING_COLUMNS.size() + 3 * channel_count + 14 + 4 + ADJUSTMENT_COLUMNS.size() +
                                 CHOICE_COLUMNS.size() + channel_count);
    for (std::size_t i = 0; i < channel_count; ++i) {
        const std::string ch = "ch" + std::to_string(GetParam().ascending[i]);
        // Each channel takes three neighbouring cells. With channels 2, 5 and 9, channel 5 has i =
        // 1 and starts at 8 + 3 = 11.
        const std::size_t first = LEADING_COLUMNS.size() + 3 * i;
        EXPECT_EQ(header[first], ch + "_mean");
        EXPECT_EQ(header[first + 1], ch + "_std");
        EXPECT_EQ(header[first + 2], ch + "_zero");
        // Counted from the end of the row: with 48 columns and three channels, i = 1 gives 48 - 3
        // + 1 = 46, which must be ch5_n_eff.
        EXPECT_EQ(header[header.size() - channel_count + i], ch + "_n_eff");
    }
    EXPECT_EQ(header[LEADING_COLUMNS.size() + 3 * channel_count], "A_eps_ax");
    // Counts back over the groups that follow the planes, to the last plane column. With three
    // channels that is 48 - 3 - 2 - 8 - 4 - 1 = 30, the end of the 14 plane columns that start at
    // 17.
    EXPECT_EQ(
        header[header.size() - channel_count - CHOICE_COLUMNS.size() - ADJUSTMENT_COLUMNS.size() - 4 - 1],
        "B_class");
    EXPECT_EQ(header[header.size() - channel_count - 1], "criterion");
}

// The repeated 2 must give one set of columns, not two. The two-digit case tells numeric order
// from text order, which would put 10 and 12 before 3.
INSTANTIATE_TEST_SUITE_P(
    Channels, RecordHeaderChannels,
    testing::Values(HeaderCase{"EightChannels", {1, 2, 3, 4, 5, 6, 7, 8}, {1, 2, 3, 4, 5, 6, 7, 8}},
                    HeaderCase{"OddSet", {2, 5, 9}, {2, 5, 9}},
                    HeaderCase{"UnsortedWithRepeat", {9, 2, 5, 2}, {2, 5, 9}},
                    HeaderCase{"TwoDigitNumbers", {12, 3, 10}, {3, 10, 12}}),
    [](const testing::TestParamInfo<HeaderCase>& info) { return std::string(info.param.name); });

// ---- events, read back cell by cell ----

// A line read back under its header: column name to cell.
using Cells = std::map<std::string, std::string>;

// A finite number's cell as a reader takes it, independent of the locale; NaN when it isn't one.
double number_in(const std::string& cell) {
    double value = 0.0;
    // from_chars stops at the first character that doesn't fit and still reports success, so the
    // end is compared too: "12.5x" parses as 12.5 but gives NaN here. An empty cell fails through
    // the error code.
    const auto [end, error] = std::from_chars(cell.data(), cell.data() + cell.size(), value);
    return error == std::errc() && end == cell.data() + cell.size() ? value : NAN_VALUE;
}

// The expected double, compared bit for bit (so -0.0 is not 0.0); non-finite values by their text.
void expect_number(const Cells& cells, const std::string& column, double expected) {
    SCOPED_TRACE(column);
    // at() throws for a column the line lacks, so a misspelt or missing column can't pass for an
    // empty cell.
    const std::string& cell = cells.at(column);
    // NaN has to be sorted out first: it equals nothing, itself included, and number_in uses it to
    // signal failure.
    if (std::isnan(expected)) {
        EXPECT_EQ(cell, "nan");
        return;
    }
    if (std::isinf(expected)) {
        EXPECT_EQ(cell, expected > 0 ? "inf" : "-inf");
        return;
    }
    const double value = number_in(cell);
    // This assertion leaves the helper but not the test that called it, so the remaining columns
    // are still checked.
    ASSERT_FALSE(std::isnan(value)) << "not a number: " << cell;
    // The bits leave no room for rounding: 0.1 + 0.2 written as "0.3" would read back as a
    // neighbouring double and fail.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(value), std::bit_cast<std::uint64_t>(expected))
        << cell << " reads back as " << value << ", not " << expected;
}

// Exactly the columns named are filled; every other one is empty.
void expect_filled_exactly(const Cells& cells, const std::set<std::string>& filled) {
    // Works both ways: a named column left empty fails, and so does an unnamed one with text in
    // it. A cell reading "nan" counts as filled.
    for (const auto& [column, cell] : cells)
        EXPECT_EQ(cell.empty(), !filled.contains(column)) << column << " = \"" << cell << "\"";
}

// Merges the groups into one set, so a test can mix the fixture's lists, plane_columns and names
// written in place, in whatever order.
std::set<std::string> columns_of(std::initializer_list<std::vector<std::string>> groups) {
    std::set<std::string> columns;
    for (const auto& group : groups)
        columns.insert(group.begin(), group.end());
    return columns;
}

// Holds one subject, one channel list and one sample capture for the event tests. Each test forms
// an event from them, passes it through read_back and checks the resulting cells by column name.
class RecordEvents : public testing::Test {
protected:
    // Listed out of order on purpose: header and lines must still agree.
    const std::vector<int> CHANNELS = {9, 2, 5};
    // Just the machine, the specimen and the operator are given. The probe's serial and
    // calibration date are left out, and the capture test expects those two columns to be empty.
    const RunSubject SUBJECT = {"Zwick Z250", "probe 17", "J. Meier"};

    // The values are picked to be hard to write as text: 0.1 + 0.2 needs 17 digits, 1e-300 and
    // 1e16 are far from 1, and -0.0, NaN and infinity have forms of their own. The label names no
    // probe end, so the "upright" that the capture test expects is the default.
    Capture capture() const {
        Capture c;
        c.number = 7;
        c.time = "2026-12-15T21:30:05";
        c.label = {"10 kN", 90};
        c.frames = 250;
        // Each channel's three numbers are its mean, its standard deviation and its effective
        // frames, in that order.
        c.channels = {{2, {0.1 + 0.2, 1e-300, 41.25}}, {5, {-0.0, NAN_VALUE, 250.0}}, {9, {1e16, INF, 1.0}}};
        c.zero = {{2, 12.5}, {5, -3.25e-7}, {9, 1234567.0}};
        // The fifth number is the angle in radians: -0.75 pi must appear in the record as -135
        // degrees.
        c.a = {{1500.25, 3.5, -4.75, 5.902753594, -0.75 * std::numbers::pi, 0.39344}, "Class 3", {}};
        // All but one of plane B's numbers are not finite, to show that such results are written
        // as text and don't disturb the finite 2.0 or the class name beside them.
        c.b = {{NAN_VALUE, -INF, 2.0, INF, NAN_VALUE, NAN_VALUE}, "out of class", {}};
        return c;
    }

    // The line read back under the header, both through a CSV reader that insists on CRLF.
    Cells read_back(const RecordEvent& event) const {
        // Header and line get the same unsorted channel list. If the two ordered it differently,
        // values would land under another channel's name and the tests below would fail.
        const auto rows = read_csv(record_header(CHANNELS) + record_line(event, CHANNELS), CsvLineEnds::crlf);
        EXPECT_EQ(rows.size(), 2u);
        // The expectation above doesn't stop the function, and a fatal assertion can't be used
        // where a value is returned, hence this explicit way out before the rows are indexed.
        if (rows.size() != 2)
            return {};
        EXPECT_EQ(rows[1].size(), rows[0].size()) << "the line has another width than the header";
        Cells cells;
        // Bounded by both widths, since a mismatch has been reported by now but hasn't ended the
        // function.
        for (std::size_t i = 0; i < rows[0].size() && i < rows[1].size(); ++i)
            cells[rows[0][i]] = rows[1][i];
        return cells;
    }

    // Leaves time and event to the calling test, because those differ from event to event.
    void expect_subject(const Cells& cells) const {
        EXPECT_EQ(cells.at("machine"), SUBJECT.machine);
        EXPECT_EQ(cells.at("specimen"), SUBJECT.specimen);
        EXPECT_EQ(cells.at("operator"), SUBJECT.operator_name);
    }

    // Filled in each kind of event tested with this fixture. The tests name what an event adds to
    // these.
    const std::vector<std::string> SUBJECT_COLUMNS = {"time", "event", "machine", "specimen", "operator"};
    const std::vector<std::string> MEANS = {"ch2_mean", "ch2_std",  "ch5_mean",
                                            "ch5_std",  "ch9_mean", "ch9_std"};
    const std::vector<std::string> ZEROS = {"ch2_zero", "ch5_zero", "ch9_zero"};
};

TEST_F(RecordEvents, ZeroRecordsTheRawMeansAndTheNewZero) {
    // Averages are given for two of the three configured channels, and without effective frames.
    // The n_eff cells are therefore not among the filled ones below.
    const std::map<int, ChannelAverage> raw = {{2, {12.5, 0.0625}}, {5, {-3.25e-7, 1e-9}}};
    const ChannelMap zero = {{2, 12.5}, {5, -3.25e-7}};
    const Cells cells = read_back(zero_event(SUBJECT, "2026-12-15T21:29:00", 500, raw, zero));

    // Channel 9 delivered nothing: its cells stay empty rather than shifting the others.
    expect_filled_exactly(cells, columns_of({SUBJECT_COLUMNS,
                                             {"frames", "ch2_mean", "ch2_std", "ch2_zero", "ch5_mean",
                                              "ch5_std", "ch5_zero"}}));
    EXPECT_EQ(cells.at("time"), "2026-12-15T21:29:00");
    EXPECT_EQ(cells.at("event"), "zero");
    expect_subject(cells);
    EXPECT_EQ(cells.at("frames"), "500");
    expect_number(cells, "ch2_mean", 12.5);
    expect_number(cells, "ch2_std", 0.0625);
    expect_number(cells, "ch2_zero", 12.5);
    expect_number(cells, "ch5_mean", -3.25e-7);
    expect_number(cells, "ch5_std", 1e-9);
    expect_number(cells, "ch5_zero", -3.25e-7);
}

TEST_F(RecordEvents, ClearZeroRecordsOnlyWhoAndWhen) {
    const Cells cells = read_back(clear_zero_event(SUBJECT, "2026-12-15T21:31:00"));
    // No frames, means or zeros may appear: the old zero's values are not repeated when it is
    // cleared.
    expect_filled_exactly(cells, columns_of({SUBJECT_COLUMNS}));
    EXPECT_EQ(cells.at("time"), "2026-12-15T21:31:00");
    EXPECT_EQ(cells.at("event"), "clear_zero");
    expect_subject(cells);
}

TEST_F(RecordEvents, CaptureRecordsEverything) {
    const Capture c = capture();
    const Cells cells = read_back(capture_event(SUBJECT, c));

    // The columns not listed must be empty: the probe's serial and calibration date, the zero
    // mode, the adjustment and the choices. Plane B is listed in full although most of it is NaN
    // or infinite, because those are written as words.
    expect_filled_exactly(cells, columns_of({SUBJECT_COLUMNS,
                                             {"load", "orientation_deg", "frames"},
                                             MEANS,
                                             ZEROS,
                                             {"ch2_n_eff", "ch5_n_eff", "ch9_n_eff"},
                                             plane_columns("A"),
                                             plane_columns("B"),
                                             {"probe_end"}}));
    EXPECT_EQ(cells.at("time"), c.time);
    EXPECT_EQ(cells.at("event"), "capture");
    EXPECT_EQ(cells.at("probe_end"), "upright");
    expect_subject(cells);
    EXPECT_EQ(cells.at("load"), "10 kN");
    EXPECT_EQ(cells.at("orientation_deg"), "90");
    EXPECT_EQ(cells.at("frames"), "250");
    // Follows the capture's own channels, so the sample must hold a zero for each of them:
    // c.zero.at throws for one that has none.
    for (const auto& [channel, average] : c.channels) {
        const std::string ch = "ch" + std::to_string(channel);
        expect_number(cells, ch + "_mean", average.mean);
        expect_number(cells, ch + "_std", average.std_dev);
        expect_number(cells, ch + "_zero", c.zero.at(channel));
        expect_number(cells, ch + "_n_eff", average.effective_frames);
    }

    // A_phi_deg is left out of these exact comparisons, because turning radians into degrees
    // rounds. It is checked with a tolerance after them.
    expect_number(cells, "A_eps_ax", 1500.25);
    expect_number(cells, "A_eps_bx", 3.5);
    expect_number(cells, "A_eps_by", -4.75);
    expect_number(cells, "A_eps_b_mag", 5.902753594);
    expect_number(cells, "A_percent_bending", 0.39344);
    EXPECT_EQ(cells.at("A_class"), "Class 3");
    // Radians in the result, degrees in the record.
    EXPECT_NEAR(number_in(cells.at("A_phi_deg")), -135.0, 1e-12);

    // The NaN angle goes through the same conversion to degrees and must still come out as "nan".
    expect_number(cells, "B_eps_ax", NAN_VALUE);
    expect_number(cells, "B_eps_bx", -INF);
    expect_number(cells, "B_eps_by", 2.0);
    expect_number(cells, "B_eps_b_mag", INF);
    expect_number(cells, "B_phi_deg", NAN_VALUE);
    expect_number(cells, "B_percent_bending", NAN_VALUE);
    EXPECT_EQ(cells.at("B_class"), "out of class");
}

TEST_F(RecordEvents, CaptureWithoutZeroLeavesTheZeroCellsEmpty) {
    Capture c = capture();
    // Only the zeros are removed; the means keep their values. A capture without a zero must leave
    // the cells empty, not write 0, which would read as a measured zero.
    c.zero.clear();
    const Cells cells = read_back(capture_event(SUBJECT, c));
    for (const std::string& column : ZEROS)
        EXPECT_EQ(cells.at(column), "") << column;
    // One cell before the emptied columns and one among them still hold their own values, so the
    // empty cells have kept their places.
    expect_number(cells, "ch2_mean", 0.1 + 0.2);
    expect_number(cells, "ch9_std", INF);
}

TEST_F(RecordEvents, DeleteRecordsWhichCaptureWithItsLabel) {
    // The deletion has its own time, not the capture's 21:30:05, while the label comes from the
    // capture.
    const Cells cells = read_back(delete_event(SUBJECT, "2026-12-15T21:40:00", capture()));
    // The capture's 250 frames, means and plane results are not written again, so a sum over the
    // frames column doesn't count them twice.
    expect_filled_exactly(cells, columns_of({SUBJECT_COLUMNS, {"load", "orientation_deg", "probe_end"}}));
    EXPECT_EQ(cells.at("time"), "2026-12-15T21:40:00");
    // The 7 is the capture's number, written into the event cell itself; no column is set aside
    // for it.
    EXPECT_EQ(cells.at("event"), "delete 7");
    expect_subject(cells);
    EXPECT_EQ(cells.at("load"), "10 kN");
    EXPECT_EQ(cells.at("orientation_deg"), "90");
}

// The plan and the criterion each in its own column, by the names the operator chose them by (a comma
// in a criterion's name stays in its cell).
TEST_F(RecordEvents, PlanAndCriterionRecordTheirNamesOnly) {
    const Cells plan = read_back(plan_event(SUBJECT, "2026-12-15T21:28:00", "0\u00B0 and 180\u00B0"));
    expect_filled_exactly(plan, columns_of({SUBJECT_COLUMNS, {"plan"}}));
    EXPECT_EQ(plan.at("event"), "plan");
    EXPECT_EQ(plan.at("time"), "2026-12-15T21:28:00");
    EXPECT_EQ(plan.at("plan"), "0\u00B0 and 180\u00B0");
    expect_subject(plan);

    // The comma in this name would split the cell if it weren't quoted, and the line would then be
    // wider than the header.
    const Cells criterion =
        read_back(criterion_event(SUBJECT, "2026-12-15T21:28:01", "Static tests, ductile metals (10.00 %)"));
    expect_filled_exactly(criterion, columns_of({SUBJECT_COLUMNS, {"criterion"}}));
    EXPECT_EQ(criterion.at("event"), "criterion");
    EXPECT_EQ(criterion.at("criterion"), "Static tests, ductile metals (10.00 %)");
}

// ---- texts ----

struct TextCase {
    const char* name;
    std::string text;
};
std::ostream& operator<<(std::ostream& out, const TextCase& c) {
    return out << c.name;
}

class RecordTexts : public testing::TestWithParam<TextCase> {};

TEST_P(RecordTexts, ComeBackUnchanged) {
    const std::string& text = GetParam().text;
    Capture c;
    c.label.load = text;
    c.a.class_name = text;
    c.b.class_name = "Class 3";
    // Places the text alone, at the start and at the end of a cell, so a quote or line break is
    // tried at either edge. With the empty text the cells become " specimen" and "by ", whose
    // outer blanks must survive as well.
    const RunSubject subject{text, text + " specimen", "by " + text};
    const std::vector<int> channels = {1};

    const auto rows = read_csv(record_header(channels) + record_line(capture_event(subject, c), channels),
                               CsvLineEnds::crlf);
    // A line break left unquoted would show up here as an extra row, and an unquoted comma as an
    // extra cell in the next check. Both must hold before cells are taken by index.
    ASSERT_EQ(rows.size(), 2u);
    ASSERT_EQ(rows[1].size(), rows[0].size());
    // Indexes 2 to 5 are machine, specimen, operator and load, which stand before the channel
    // columns and so don't move with the channel count.
    EXPECT_EQ(rows[1][2], text);
    EXPECT_EQ(rows[1][3], text + " specimen");
    EXPECT_EQ(rows[1][4], "by " + text);
    EXPECT_EQ(rows[1][5], text);
    // Finds a cell by its column's name, for columns whose position depends on the channels. The
    // marker for a missing column isn't empty, so it can't pass as a match in the case with the
    // empty text.
    const auto cell = [&](const std::string& column) {
        const auto found = std::find(rows[0].begin(), rows[0].end(), column);
        return found == rows[0].end() ? std::string("(no column)") : rows[1][found - rows[0].begin()];
    };
    EXPECT_EQ(cell("A_class"), text);
    // B_class comes after A_class in the line, so finding it intact shows that the text before it
    // ended where it should.
    EXPECT_EQ(cell("B_class"), "Class 3");
}

// The line breaks are tried as CR LF, LF and CR, because the reader expects CR LF at line ends and
// must still keep each of them unchanged inside a cell. A lone quote is the tightest case: doubled
// and enclosed, it becomes four quotes.
INSTANTIATE_TEST_SUITE_P(Quoting, RecordTexts,
                         testing::Values(TextCase{"Plain", "10 kN"}, TextCase{"Comma", "Zwick, Halle 3"},
                                         TextCase{"Quotes", "Probe \"A\" 5\""}, TextCase{"OnlyAQuote", "\""},
                                         TextCase{"CrLf", "first\r\nsecond"}, TextCase{"Lf", "first\nsecond"},
                                         TextCase{"Cr", "first\rsecond"}, TextCase{"Empty", ""},
                                         TextCase{"Umlauts", "Prüfer Jörg, 90° Süd"}),
                         [](const testing::TestParamInfo<TextCase>& info) {
                             return std::string(info.param.name);
                         });

// Spreadsheets show a quoted field as it is; quotes go only where a field needs them.
TEST(CsvField, QuotesOnlyWhereNeeded) {
    // Blanks and letters outside ASCII are no reason to quote, and an empty field stays empty
    // rather than becoming a pair of quotes.
    EXPECT_EQ(csv_field("10 kN"), "10 kN");
    EXPECT_EQ(csv_field("90° Süd"), "90° Süd");
    EXPECT_EQ(csv_field(""), "");
    EXPECT_EQ(csv_field("a,b"), "\"a,b\"");
    // Quotes inside the field are doubled and the whole is enclosed in another pair, so 8
    // characters become 12.
    EXPECT_EQ(csv_field("say \"hi\""), "\"say \"\"hi\"\"\"");
    // A CR or an LF alone is enough to need quotes, not just the pair that ends a line.
    EXPECT_EQ(csv_field("a\rb"), "\"a\rb\"");
    EXPECT_EQ(csv_field("a\nb"), "\"a\nb\"");
}
} // namespace
