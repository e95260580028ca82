// The report's CSV as a spreadsheet reads it: read back with the tests' own RFC 4180 reader (CRLF line
// ends required), never compared as text.

#include "csv_reader.h"
#include "report_csv.h"
#include "sample_report.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstddef>
#include <limits>
#include <string>
#include <vector>

namespace {
// Turns sample reports into CSV text, parses that text back into rows and compares the cells with
// the report's own fields. Row 0 is this header; the upright separations follow in the report's
// order, then the inverted ones, so separation i stands in row i + 1. The uncertainties are
// matched to the separations by index. Numbers must come back as exactly the same doubles, and a
// pair or height that lacks a capture keeps its three naming cells and leaves the rest empty.
const CsvRow HEADER = {"load",
                       "plane",
                       "pair",
                       "axial_mean",
                       "machine_mag",
                       "machine_phi_deg",
                       "machine_percent",
                       "machine_class",
                       "specimen_mag",
                       "specimen_phi_deg",
                       "specimen_percent",
                       "machine_percent_expanded_u",
                       "machine_gauge_percent",
                       "machine_gauge_percent_expanded_u"};

// Asking for CRLF makes each test that goes through here check the line ends as well.
std::vector<CsvRow> rows_of(const RunReport& report) {
    return read_csv(report_csv_text(report), CsvLineEnds::crlf);
}

// A number cell read back as a double, locale-independent; fails the test when the cell is no number.
double number_in(const std::string& cell) {
    double value = 0.0;
    // from_chars ignores the locale and also accepts "nan" and "inf". Comparing end with the
    // cell's end refuses trailing characters: "12 %" would stop after "12", and an empty cell
    // gives an error.
    const auto [end, error] = std::from_chars(cell.data(), cell.data() + cell.size(), value);
    EXPECT_TRUE(error == std::errc() && end == cell.data() + cell.size())
        << "not a number: \"" << cell << "\"";
    return value;
}

// Exactly the same double, NaN equal to NaN.
void expect_reads_back(const std::string& cell, double expected, const std::string& what) {
    const double value = number_in(cell);
    // NaN is unequal to itself, so EXPECT_EQ would fail on a correct cell. Finite values are
    // compared without a tolerance: a writer that rounds to a few digits fails here.
    if (std::isnan(expected))
        EXPECT_TRUE(std::isnan(value)) << what << ": " << cell;
    else
        EXPECT_EQ(value, expected) << what << ": " << cell;
}
} // namespace

TEST(ReportCsv, HeaderHasTheFixedColumns) {
    const auto rows = rows_of(sample::report());
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.front(), HEADER);
    // The header text on its own must parse to exactly one row, the same one that starts a full
    // report.
    EXPECT_EQ(read_csv(report_csv_header(), CsvLineEnds::crlf), std::vector<CsvRow>{HEADER});
}

TEST(ReportCsv, OneRowPerSeparationInTheReportsOrder) {
    const RunReport report = sample::report();
    const auto rows = rows_of(report);
    // Stops the test here, because the loop below indexes rows by the report's count and would
    // read past the end of a shorter list.
    ASSERT_EQ(rows.size(), 1 + report.separations.size());
    for (std::size_t i = 0; i < report.separations.size(); ++i) {
        const Separation& s = report.separations[i];
        const CsvRow& row = rows[i + 1];
        ASSERT_EQ(row.size(), HEADER.size()) << "row " << i + 1;
        EXPECT_EQ(row[0], s.load) << "row " << i + 1;
        EXPECT_EQ(row[1], s.plane) << "row " << i + 1;
        EXPECT_EQ(row[2], s.pair == OrientationPair::deg_0_180 ? "0/180" : "90/270") << "row " << i + 1;
    }
}

TEST(ReportCsv, NumbersReadBackAsTheSameDoubles) {
    const RunReport report = sample::report();
    const auto rows = rows_of(report);
    ASSERT_EQ(rows.size(), 1 + report.separations.size());
    int complete = 0;
    for (std::size_t i = 0; i < report.separations.size(); ++i) {
        const Separation& s = report.separations[i];
        // Separations with a missing capture have no figures in the CSV; they have a test of their
        // own.
        if (!s.missing.empty())
            continue;
        ++complete;
        const CsvRow& row = rows[i + 1];
        ASSERT_EQ(row.size(), HEADER.size());
        const std::string where = s.load + " " + s.plane + " ";
        expect_reads_back(row[3], s.axial_mean, where + "axial_mean");
        expect_reads_back(row[4], s.machine.mag, where + "machine_mag");
        expect_reads_back(row[5], s.machine.phi_deg, where + "machine_phi_deg");
        expect_reads_back(row[6], s.machine.percent, where + "machine_percent");
        EXPECT_EQ(row[7], s.machine_class) << where;
        expect_reads_back(row[8], s.specimen.mag, where + "specimen_mag");
        expect_reads_back(row[9], s.specimen.phi_deg, where + "specimen_phi_deg");
        expect_reads_back(row[10], s.specimen.percent, where + "specimen_percent");
        // The uncertainties are held beside the separations in a list of their own, so index i
        // must mean the same separation in both.
        const MachineUncertainty& u = report.separation_uncertainties[i];
        expect_reads_back(row[11], u.expanded_vector_percent, where + "machine_percent_expanded_u");
        expect_reads_back(row[12], u.gauge_percent, where + "machine_gauge_percent");
        expect_reads_back(row[13], u.expanded_gauge_percent, where + "machine_gauge_percent_expanded_u");
    }
    // Keeps the loop from passing without having compared anything: the sample must hold four
    // complete separations.
    EXPECT_EQ(complete, 4);
}

TEST(ReportCsv, InvertedHeightsFollowTheUprightRowsWithTheirUncertainties) {
    const RunReport report = sample::inverted_report();
    const auto rows = rows_of(report);
    ASSERT_EQ(rows.size(), 1 + report.separations.size() + report.inverted_separations.size());
    // The expected names by index: the sample holds the upper height first and the lower one after
    // it.
    const std::vector<std::string> heights = {"upper", "lower"};
    for (std::size_t i = 0; i < report.inverted_separations.size(); ++i) {
        const HeightSeparation& h = report.inverted_separations[i];
        const MachineUncertainty& u = report.inverted_uncertainties[i];
        // Skips the header and the upright rows: with 6 upright separations the first inverted
        // height is row 7.
        const CsvRow& row = rows[1 + report.separations.size() + i];
        ASSERT_EQ(row.size(), HEADER.size());
        const std::string where = "inverted row " + std::to_string(i) + " ";
        EXPECT_EQ(row[0], sample::QUOTED_LOAD);
        EXPECT_EQ(row[1], heights[i]);
        // The pair cell is what tells an inverted row from an upright one of the same load.
        EXPECT_EQ(row[2], "0/180 inverted");
        expect_reads_back(row[3], h.axial_mean, where + "axial_mean");
        expect_reads_back(row[4], h.machine.mag, where + "machine_mag");
        expect_reads_back(row[5], h.machine.phi_deg, where + "machine_phi_deg");
        expect_reads_back(row[6], h.machine.percent, where + "machine_percent");
        EXPECT_EQ(row[7], h.machine_class);
        expect_reads_back(row[8], h.specimen.mag, where + "specimen_mag");
        expect_reads_back(row[9], h.specimen.phi_deg, where + "specimen_phi_deg");
        expect_reads_back(row[10], h.specimen.percent, where + "specimen_percent");
        expect_reads_back(row[11], u.expanded_vector_percent, where + "machine_percent_expanded_u");
        expect_reads_back(row[12], u.gauge_percent, where + "machine_gauge_percent");
        expect_reads_back(row[13], u.expanded_gauge_percent, where + "machine_gauge_percent_expanded_u");
    }
}

// Only the missing text is set; the height's numbers stay in the report. The writer must therefore
// go by that text and not by the figures. The reason itself isn't written to the CSV either, as
// the cells from column 3 on must be empty.
TEST(ReportCsv, InvertedHeightMissingACaptureKeepsItsNamesOnly) {
    RunReport report = sample::inverted_report();
    HeightSeparation& h = report.inverted_separations.back();
    h.missing = "no inverted 180\u00B0 capture";
    const auto rows = rows_of(report);
    const CsvRow& row = rows.back();
    ASSERT_EQ(row.size(), HEADER.size());
    EXPECT_EQ((CsvRow{row[0], row[1], row[2]}), (CsvRow{sample::QUOTED_LOAD, "lower", "0/180 inverted"}));
    for (std::size_t c = 3; c < row.size(); ++c)
        EXPECT_EQ(row[c], "") << HEADER[c];
}

// With the uncertainty list empty, the writer must not index into it. Column 10, the last one
// before the uncertainties, must still be filled, so just the three final cells are lost.
TEST(ReportCsv, RowWithoutAnUncertaintyLeavesItsCellsEmpty) {
    RunReport report = sample::report();
    report.separation_uncertainties.clear();
    const auto rows = rows_of(report);
    ASSERT_GE(rows.size(), 2u);
    EXPECT_NE(rows[1][10], "");
    EXPECT_EQ((CsvRow{rows[1][11], rows[1][12], rows[1][13]}), (CsvRow{"", "", ""}));
}

TEST(ReportCsv, MissingPairKeepsItsNameAndLeavesEveryFigureEmpty) {
    const RunReport report = sample::report();
    const auto rows = rows_of(report);
    int missing = 0;
    for (std::size_t i = 0; i < report.separations.size(); ++i) {
        if (report.separations[i].missing.empty())
            continue;
        // Counted so that the test can't pass on a sample without missing pairs; there are two,
        // one 90/270 pair for each plane.
        ++missing;
        const CsvRow& row = rows.at(i + 1);
        ASSERT_EQ(row.size(), HEADER.size()) << "row " << i + 1;
        EXPECT_EQ(row[0], sample::QUOTED_LOAD);
        EXPECT_EQ(row[2], "90/270");
        for (std::size_t c = 3; c < row.size(); ++c)
            EXPECT_EQ(row[c], "") << HEADER[c] << " of row " << i + 1;
    }
    EXPECT_EQ(missing, 2);
}

// The load contains both the separator and quotes, so in the file it has to be quoted with its
// inner quotes doubled. Were it not, the comma would split it and the row would have 15 cells.
// Four rows carry it: two planes with two pairs each.
TEST(ReportCsv, LoadWithCommaAndQuotesIsOneField) {
    const auto rows = rows_of(sample::report());
    int quoted = 0;
    for (const CsvRow& row : rows) {
        EXPECT_EQ(row.size(), HEADER.size());
        if (row[0] == "10 kN, \"hold\"")
            ++quoted;
    }
    EXPECT_EQ(quoted, 4);
}

// Changes three figures of the first separation, which is row 1, and fixes the exact spelling of
// each; the last check shows that the spelling also reads back as a number.
TEST(ReportCsv, NonFiniteFiguresAsTheProgramWritesThem) {
    RunReport report = sample::report();
    Separation& s = report.separations.front();
    s.axial_mean = std::numeric_limits<double>::quiet_NaN();
    s.machine.percent = std::numeric_limits<double>::infinity();
    s.specimen.percent = -std::numeric_limits<double>::infinity();
    const auto rows = rows_of(report);
    ASSERT_GE(rows.size(), 2u);
    EXPECT_EQ(rows[1][3], "nan");
    EXPECT_EQ(rows[1][6], "inf");
    EXPECT_EQ(rows[1][10], "-inf");
    expect_reads_back(rows[1][6], s.machine.percent, "machine_percent");
}

// The characters outside ASCII are placed in two text columns, the load (0) and the class (7), and
// must come back byte for byte.
TEST(ReportCsv, TextsStayUtf8) {
    RunReport report = sample::report();
    report.separations.front().load = "5 kN \u2013 Pr\u00FCflast";
    report.separations.front().machine_class = "Klasse \u00BD";
    const auto rows = rows_of(report);
    ASSERT_GE(rows.size(), 2u);
    EXPECT_EQ(rows[1][0], "5 kN \u2013 Pr\u00FCflast");
    EXPECT_EQ(rows[1][7], "Klasse \u00BD");
}

// An empty run still gives a valid file, with the header row and nothing after it.
TEST(ReportCsv, ReportWithoutSeparationsIsTheHeaderAlone) {
    EXPECT_EQ(rows_of(sample::empty_report()), std::vector<CsvRow>{HEADER});
}
