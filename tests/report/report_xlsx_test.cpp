// The report's workbook as a spreadsheet program sees it: read back with openpyxl, a reader apart from
// its writer; its figures are the CSV's, its texts the PDF's; the file itself checked whatever tools
// there are.

#include "csv_reader.h"
#include "report_csv.h"
#include "report_xlsx.h"
#include "sample_report.h"
#include "temp_dir.h"
#include "workbook_reading.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using workbook_reading::Cell;
using workbook_reading::Sheet;
using workbook_reading::Workbook;

namespace {
// Writes sample reports to a workbook and looks up single cells by sheet name, column name or
// summary item. The fixture's written() does the writing, checks the file itself and hands back
// the cells if a reader is installed; each test then skips before dereferencing an empty result.
// The separations are compared cell by cell with the CSV text made from the same report, the other
// sheets with the report's own fields or fixed texts. The failure cases at the end call the writer
// directly, since written() expects success.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double INF = std::numeric_limits<double>::infinity();

// Gives each test a directory of its own. The path in it is fixed, so a second call of written()
// in one test writes over the first workbook.
class ReportXlsx : public ::testing::Test {
protected:
    // Writes the report and checks the file; the workbook as read back when a reader is there, else
    // nothing.
    std::optional<Workbook> written(const RunReport& report) {
        const fs::path path = dir_.path() / "report.xlsx";
        EXPECT_TRUE(write_report_xlsx(path, report));
        // This and the next check come before the reader is looked for, so they count even on a
        // machine where the rest of the test is skipped.
        workbook_reading::expect_whole_workbook(path);
        // After a successful write the temporary name beside the workbook must be free again.
        EXPECT_FALSE(fs::exists(dir_.path() / "report.xlsx.partial"));
        const auto python = workbook_reading::reader();
        if (!python)
            return std::nullopt;
        // Keeps two cases apart: no reader gives nothing and the test skips, while a workbook that
        // couldn't be read becomes an empty one, so the test goes on and fails in its lookups.
        return workbook_reading::read(*python, path).value_or(Workbook{});
    }

    TempDir dir_;
};

// The summary's value of `item` (column A from row 4 on; the title above): the first line of that item
// when `nth` is 0, the next when 1.
Cell summary_value(const Sheet& summary, const std::string& item, int nth = 0) {
    for (std::size_t row = 3; row < summary.rows.size(); ++row) {
        // The count goes down only on a matching line, because && doesn't reach nth-- otherwise.
        // With nth = 1 the first match compares 1 with 0 and lowers it, and the second match
        // returns its value.
        if (summary.at(row, 0).is_text(item) && nth-- == 0)
            return summary.at(row, 1);
    }
    ADD_FAILURE() << "no summary line \"" << item << "\"";
    return {};
}

// The column of `name` in a table sheet's first row.
std::size_t column(const Sheet& sheet, const std::string& name) {
    for (std::size_t c = 0; c < sheet.rows.at(0).size(); ++c) {
        if (sheet.at(0, c).is_text(name))
            return c;
    }
    ADD_FAILURE() << sheet.name << " has no column \"" << name << "\"";
    // ADD_FAILURE lets the function go on, so it still has to return a position; the failure is on
    // record by then.
    return 1000;
}
} // namespace

TEST_F(ReportXlsx, HasTheSummaryAndOneSheetPerTableInOrder) {
    const auto workbook = written(sample::report());
    SKIP_WITHOUT_OPENPYXL(workbook);
    std::vector<std::string> names;
    for (const Sheet& sheet : *workbook)
        names.push_back(sheet.name);
    // Comparing whole lists catches a sheet that is missing, added, renamed or moved.
    EXPECT_EQ(names, (std::vector<std::string>{"Summary", "Zero", "Class tables", "Run plan", "Captures",
                                               "Machine and probe", "Figures"}));
}

// Every separation row, cell by cell, as the CSV has it: its numbers as number cells that read back as
// the same doubles, its texts as texts, its empty cells empty.
double to_16_digits(double value) {
    char text[40];
    // Prints and reads back what a 16-digit writer would keep: 0.1 + 0.2 is 0.30000000000000004,
    // prints as "0.3" and comes back as the double 0.3. The longest such text, with sign and
    // exponent, is well under 40 characters.
    std::snprintf(text, sizeof text, "%.16g", value);
    return std::strtod(text, nullptr);
}

// Every cell of the CSV's rows, the same in the workbook's machine-and-probe sheet: numbers as
// numbers, texts as texts, empty as empty.
void expect_sheet_is_the_csv(const Workbook& workbook, const RunReport& report) {
    const Sheet sheet = workbook_reading::sheet(workbook, "Machine and probe");
    const std::vector<CsvRow> csv = read_csv(report_csv_text(report), CsvLineEnds::crlf);
    // Both counts include the header row, which the loop compares as well, so a renamed column
    // fails too.
    ASSERT_EQ(sheet.rows.size(), csv.size());
    for (std::size_t row = 0; row < csv.size(); ++row) {
        // Runs over the CSV's columns only. The sheet may have more after them, and those are left
        // to the tests that call this.
        for (std::size_t c = 0; c < csv[row].size(); ++c) {
            const std::string& text = csv[row][c];
            const Cell cell = sheet.at(row, c);
            double number = 0.0;
            const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
            // from_chars also reads "nan" and "inf" as numbers. The test for a finite value sends
            // them to the text comparison, since the workbook holds them as texts. The check on
            // `end` does the same for a text that merely starts with digits, such as "10 kN".
            const bool is_number =
                error == std::errc() && end == text.data() + text.size() && std::isfinite(number);
            if (text.empty())
                EXPECT_TRUE(cell.empty()) << "row " << row << ", " << csv[0][c] << ": " << cell;
            else if (is_number)
                // The workbook keeps 16 significant digits (its writer's "%.16G"), the CSV every digit.
                EXPECT_TRUE(cell.is_number(number) || cell.is_number(to_16_digits(number)))
                    << "row " << row << ", " << csv[0][c] << ": " << text << " vs " << cell;
            else
                EXPECT_TRUE(cell.is_text(text))
                    << "row " << row << ", " << csv[0][c] << ": " << text << " vs " << cell;
        }
    }
}

// Besides the columns shared with the CSV, checks those the sheet adds, once on an incomplete pair
// and once on a complete one.
TEST_F(ReportXlsx, MachineAndProbeSheetHoldsTheCsvsFigures) {
    const RunReport report = sample::report();
    const auto workbook = written(report);
    SKIP_WITHOUT_OPENPYXL(workbook);
    expect_sheet_is_the_csv(*workbook, report);
    const Sheet sheet = workbook_reading::sheet(*workbook, "Machine and probe");
    // After the CSV's columns: the captures used, and what is missing.
    const Separation& missing = report.separations[3];
    // The rows below are fixed numbers, so this confirms that the sample still has its incomplete
    // pair at index 3. Under the header that is sheet row 4.
    ASSERT_FALSE(missing.missing.empty());
    // An incomplete pair still names the capture it has, number 5; the place of the absent one
    // stays empty instead of showing a 0.
    EXPECT_TRUE(sheet.at(4, column(sheet, "first_capture")).is_number(5));
    EXPECT_TRUE(sheet.at(4, column(sheet, "second_capture")).empty());
    EXPECT_TRUE(sheet.at(4, column(sheet, "missing")).is_text(sample::MISSING_TEXT));
    // Row 1 is the first separation, complete from captures 1 and 2, so its "missing" cell must be
    // empty.
    EXPECT_TRUE(sheet.at(1, column(sheet, "first_capture")).is_number(1));
    EXPECT_TRUE(sheet.at(1, column(sheet, "second_capture")).is_number(2));
    EXPECT_TRUE(sheet.at(1, column(sheet, "missing")).empty());
}

// The inverted sample adds rows from a second list; the comparison by position also fixes that
// they stand in the same order as in the CSV.
TEST_F(ReportXlsx, InvertedRowsFollowAsInTheCsv) {
    const RunReport report = sample::inverted_report();
    const auto workbook = written(report);
    SKIP_WITHOUT_OPENPYXL(workbook);
    expect_sheet_is_the_csv(*workbook, report);
}

TEST_F(ReportXlsx, SummaryStatesTheRunsFactsAndTheVerdictAsThePdfDoes) {
    const RunReport report = sample::report();
    const auto workbook = written(report);
    SKIP_WITHOUT_OPENPYXL(workbook);
    const Sheet summary = workbook_reading::sheet(*workbook, "Summary");
    EXPECT_TRUE(summary.at(0, 0).is_text("Alignment verification report"));
    // These must be text cells, the dates included: a date stored as a spreadsheet's own date
    // value would not pass is_text.
    const std::vector<std::pair<std::string, std::string>> texts{
        {"Date and time", "2026-12-15 21:45:07"},
        {"Machine", "Zwick Z250 (Halle 2)"},
        {"Specimen (probe)", "Probe E-17"},
        {"Operator", "J\u00F6rg M\u00FCller"},
        {"Program version", "0.4.2-test"},
        {"Configuration file", "/home/lab/Pr\u00FCfstand/alignment_config.yaml"},
        {"Amplifier port", "COM3"},
        {"Zero taken at", "2026-12-15 21:30:02"},
        {"Out-of-class entry", "out of class"},
    };
    for (const auto& [item, value] : texts)
        EXPECT_TRUE(summary_value(summary, item).is_text(value))
            << item << ": " << summary_value(summary, item);
    // Rate, frame count and strain must be number cells; the same figures written as text would
    // fail.
    EXPECT_TRUE(summary_value(summary, "Actual data rate (Hz)").is_number(49.9871));
    EXPECT_TRUE(summary_value(summary, "Zero frames").is_number(250));
    EXPECT_TRUE(summary_value(summary, "Percent table from axial strain").is_number(1000));
    // Two lines carry the item "Verdict": the first judges the captures, the second the machine
    // bending. The last argument picks the line, so their order is checked too.
    EXPECT_TRUE(
        summary_value(summary, "Verdict", 0)
            .is_text("Worst class over all captures and planes: Class 10, capture 3, plane B, judged on "
                     "percent bending 4.45 % at axial strain 1600 against the percent table."))
        << summary_value(summary, "Verdict", 0);
    EXPECT_TRUE(
        summary_value(summary, "Verdict", 1)
            .is_text("Worst class of the machine bending: Class 10, load 10 kN, \"hold\", plane A, pair "
                     "0/180, judged on percent bending 5.11768 % at axial strain 1599.88 against the "
                     "percent table."))
        << summary_value(summary, "Verdict", 1);
}

TEST_F(ReportXlsx, CapturesZeroAndClassTablesAreNumberTables) {
    const RunReport report = sample::report();
    const auto workbook = written(report);
    SKIP_WITHOUT_OPENPYXL(workbook);

    // One row per capture and plane, plane A first.
    const Sheet captures = workbook_reading::sheet(*workbook, "Captures");
    // Each capture takes two rows, one a plane, below the header. The row numbers worked out in
    // the loop depend on this.
    ASSERT_EQ(captures.rows.size(), 1 + 2 * report.captures.size());
    const auto at = [&](std::size_t row, const char* name) {
        return captures.at(row, column(captures, name));
    };
    for (std::size_t i = 0; i < report.captures.size(); ++i) {
        const Capture& c = report.captures[i];
        // Pairs each plane with its row offset and a pointer to its figures, so one set of checks
        // serves both planes without copying the figures.
        for (const auto& [offset, plane, figures] : {std::tuple{1u, "A", &c.a}, std::tuple{2u, "B", &c.b}}) {
            // The header is row 0, so capture i has plane A in row 2i + 1 and plane B in 2i + 2:
            // the second capture, i = 1, is in rows 3 and 4.
            const std::size_t row = 2 * i + offset;
            SCOPED_TRACE("capture " + std::to_string(c.number) + ", plane " + plane);
            EXPECT_TRUE(at(row, "capture").is_number(c.number));
            EXPECT_TRUE(at(row, "load").is_text(c.label.load));
            EXPECT_TRUE(at(row, "orientation_deg").is_number(c.label.orientation_deg));
            EXPECT_TRUE(at(row, "frames").is_number(static_cast<double>(c.frames)));
            EXPECT_TRUE(at(row, "plane").is_text(plane));
            EXPECT_TRUE(at(row, "axial_strain").is_number(figures->result.eps_ax));
            EXPECT_TRUE(at(row, "vector_mag").is_number(figures->measures.vector_mag));
            // The kind is checked by itself because the next check looks at the number field
            // alone.
            EXPECT_EQ(at(row, "vector_phi_deg").kind, Cell::Kind::number);
            // The report holds this angle in radians and the sheet in degrees. The conversion can
            // round differently in the last digits, hence a tolerance where the other figures are
            // compared through is_number.
            EXPECT_NEAR(at(row, "vector_phi_deg").number, figures->result.phi * 180.0 / std::numbers::pi,
                        1e-9);
            EXPECT_TRUE(at(row, "vector_percent").is_number(figures->measures.vector_percent));
            EXPECT_TRUE(at(row, "class").is_text(figures->class_name));
            EXPECT_TRUE(at(row, "gauge_max").is_number(figures->measures.gauge_max));
            EXPECT_TRUE(at(row, "gauge_max_percent").is_number(figures->measures.gauge_max_percent));
        }
    }
    EXPECT_TRUE(at(1, "time").is_text("2026-12-15 21:31:10"));

    const Sheet zero = workbook_reading::sheet(*workbook, "Zero");
    // This sample has a zero; the optional is dereferenced here without a check.
    ASSERT_EQ(zero.rows.size(), 1 + report.zero->offsets.size());
    std::size_t row = 1;
    // The sheet must list the channels in the order in which the offsets iterate, as the row
    // simply counts along from 1.
    for (const auto& [channel, offset] : report.zero->offsets) {
        EXPECT_TRUE(zero.at(row, 0).is_number(channel)) << zero.at(row, 0);
        EXPECT_TRUE(zero.at(row, 1).is_number(offset)) << channel << ": " << zero.at(row, 1);
        ++row;
    }

    const Sheet classes = workbook_reading::sheet(*workbook, "Class tables");
    const std::vector<std::vector<std::string>> expected{{"small strain", "bending magnitude", "Class 3"},
                                                         {"small strain", "bending magnitude", "Class 10"},
                                                         {"percent", "percent bending", "Class 3"},
                                                         {"percent", "percent bending", "Class 10"}};
    // Runs parallel to `expected`: entry i is the limit in the fourth column of the same row.
    // Small strain has 30 and 100, percent has 3 and 10.
    const std::vector<double> limits{30, 100, 3, 10};
    ASSERT_EQ(classes.rows.size(), 1 + expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        for (std::size_t c = 0; c < 3; ++c)
            EXPECT_TRUE(classes.at(i + 1, c).is_text(expected[i][c])) << classes.at(i + 1, c);
        EXPECT_TRUE(classes.at(i + 1, 3).is_number(limits[i])) << classes.at(i + 1, 3);
    }
}

// A number cell can't hold NaN or an infinity: those figures are the CSV's texts for them. Finite ones
// keep 16 significant digits, the most the writer gives.
TEST_F(ReportXlsx, NonFiniteFiguresAreTextsAsInTheCsv) {
    RunReport report = sample::report();
    // Plane B of the last capture, which is the last row of the "Captures" sheet, so it can be
    // found there without counting captures.
    report.captures.back().b.result.eps_ax = NaN;
    report.captures.back().b.measures.vector_percent = INF;
    report.separations.front().machine.phi_deg = -INF;
    report.separations.front().machine.mag = 0.1 + 0.2; // 0.30000000000000004: 17 digits
    report.zero->offsets[3] = NaN;
    // The summary sheet has number cells of its own, so the rule is tried there as well as in the
    // tables.
    report.facts.data_rate_hz = INF;
    const auto workbook = written(report);
    SKIP_WITHOUT_OPENPYXL(workbook);

    const Sheet captures = workbook_reading::sheet(*workbook, "Captures");
    const std::size_t last = captures.rows.size() - 1;
    EXPECT_TRUE(captures.at(last, column(captures, "axial_strain")).is_text("nan"));
    EXPECT_TRUE(captures.at(last, column(captures, "vector_percent")).is_text("inf"));

    const Sheet separations = workbook_reading::sheet(*workbook, "Machine and probe");
    EXPECT_TRUE(separations.at(1, column(separations, "machine_phi_deg")).is_text("-inf"));
    const Cell mag = separations.at(1, column(separations, "machine_mag"));
    // The figure next to the infinite one is finite and must still be a number cell; one bad
    // figure doesn't turn the row into texts.
    ASSERT_EQ(mag.kind, Cell::Kind::number);
    // Lets through the loss of the 17th digit and no more: 0.3 is about 5.6e-17 away, one step
    // between neighbouring doubles here, while two steps, about 1.1e-16, would fail.
    EXPECT_NEAR(mag.number, 0.1 + 0.2, 1e-16);

    const Sheet zero = workbook_reading::sheet(*workbook, "Zero");
    // Row 3 is taken for channel 3, which holds as long as it is the third offset of the sample.
    EXPECT_TRUE(zero.at(3, 1).is_text("nan")) << zero.at(3, 1);
    EXPECT_TRUE(
        summary_value(workbook_reading::sheet(*workbook, "Summary"), "Actual data rate (Hz)").is_text("inf"));
}

TEST_F(ReportXlsx, RunWithoutCapturesOrZeroHasTheTablesHeadersOnly) {
    const auto workbook = written(sample::empty_report());
    SKIP_WITHOUT_OPENPYXL(workbook);
    for (const char* name : {"Captures", "Machine and probe", "Zero"}) {
        const Sheet sheet = workbook_reading::sheet(*workbook, name);
        // The sheet itself must be there with its header; just the data rows are absent.
        EXPECT_EQ(sheet.rows.size(), 1u) << name;
        EXPECT_FALSE(sheet.at(0, 0).empty()) << name;
    }
    const Sheet summary = workbook_reading::sheet(*workbook, "Summary");
    // Without a zero the summary keeps its "Zero" line and explains itself in words, so the cell
    // is a text and neither empty nor a number.
    EXPECT_EQ(summary_value(summary, "Zero").kind, Cell::Kind::text);
    EXPECT_TRUE(summary_value(summary, "Verdict", 0)
                    .is_text("Worst class over all captures and planes: no captures."));
    // Both verdict lines stay when there is nothing to judge, each with its own reason.
    EXPECT_TRUE(summary_value(summary, "Verdict", 1)
                    .is_text("Worst class of the machine bending: no complete pair."));
}

TEST_F(ReportXlsx, ReplacesAnOlderFileOfTheSameName) {
    // Puts a file that is no workbook under the target name before the report is written. Were its
    // content kept, the checks in written() would fail.
    dir_.write("report.xlsx", "old");
    const auto workbook = written(sample::report());
    SKIP_WITHOUT_OPENPYXL(workbook);
    // Seven sheets, the full set, show that the new workbook is the one read back.
    EXPECT_EQ(workbook->size(), 7u);
}

// A file that can't be written leaves nothing: no workbook, no partial one, and whatever stood in the
// way as it was.
TEST(ReportXlsxFailure, CantBeWrittenLeavesNothing) {
    {
        TempDir dir;
        // The parent directory doesn't exist. The writer must report failure and not create it, so
        // the directory above stays empty.
        const fs::path missing = dir.path() / "not_there" / "report.xlsx";
        EXPECT_FALSE(write_report_xlsx(missing, sample::report()));
        EXPECT_TRUE(fs::is_empty(dir.path()));
    }
    {
        TempDir dir;
        // A directory under the partial file's name blocks the write at its start. It must still
        // be there and empty afterwards, and no workbook may appear under the final name.
        fs::create_directory(dir.path() / "report.xlsx.partial");
        EXPECT_FALSE(write_report_xlsx(dir.path() / "report.xlsx", sample::report()));
        EXPECT_FALSE(fs::exists(dir.path() / "report.xlsx"));
        EXPECT_TRUE(fs::is_empty(dir.path() / "report.xlsx.partial"));
    }
    {
        TempDir dir;
        // Here the partial name is free and the final one is taken by a directory. The directory
        // must survive, and the partial file must be gone although the write failed.
        fs::create_directory(dir.path() / "report.xlsx");
        EXPECT_FALSE(write_report_xlsx(dir.path() / "report.xlsx", sample::report()));
        EXPECT_TRUE(fs::is_directory(dir.path() / "report.xlsx"));
        EXPECT_FALSE(fs::exists(dir.path() / "report.xlsx.partial"));
    }
}
