// A report's three files read back the way their users read them (the PDF through pdftotext, the CSV
// with the tests' CSV reader, the workbook through openpyxl and its own chart parts): page 1 and the
// workbook's first sheet state the same verdict and facts, all three hold the same machine-bending
// rows, and the workbook's charts draw those rows from its own cells.

#include "csv_reader.h"
#include "number_format.h"
#include "pdf_reading.h"
#include "report_files.h"
#include "report_pdf.h"
#include "sample_report.h"
#include "temp_dir.h"
#include "workbook_reading.h"

#include <QImage>

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstddef>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using pdf_reading::collapsed;
using workbook_reading::Cell;
using workbook_reading::Sheet;

namespace {
QImage picture() {
    QImage image(640, 400, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    return image;
}

// A number only if the whole text is one: "1601.88" gives 1601.88, but "0/180" stops at the slash
// and "10 kN" at the space, so both give nothing, as does an empty cell. The callers use this to
// tell number cells from text cells.
std::optional<double> number_of(const std::string& text) {
    double value = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// The CSV's rows as maps from column name to cell.
std::vector<std::map<std::string, std::string>> csv_rows(const fs::path& csv) {
    const std::vector<CsvRow> rows = read_csv(file_bytes(csv), CsvLineEnds::crlf);
    std::vector<std::map<std::string, std::string>> result;
    // Row 0 holds the column names, so data starts at 1; a CSV with just its header gives an empty
    // result.
    for (std::size_t r = 1; r < rows.size(); ++r) {
        std::map<std::string, std::string> row;
        // A row shorter than the header leaves its last names out of the map, and a later at() for
        // one of them throws instead of reading as an empty cell.
        for (std::size_t c = 0; c < rows[0].size() && c < rows[r].size(); ++c)
            row[rows[0][c]] = rows[r][c];
        result.push_back(row);
    }
    return result;
}

// The position of a named column in the header row. Going by name lets the sheet order its columns
// differently from the CSV.
std::size_t column(const Sheet& sheet, const std::string& name) {
    for (std::size_t c = 0; c < sheet.rows.at(0).size(); ++c) {
        if (sheet.at(0, c).is_text(name))
            return c;
    }
    ADD_FAILURE() << sheet.name << " has no column " << name;
    // ADD_FAILURE doesn't end the function, so a position still has to be returned; the test is
    // already marked as failed.
    return 1000;
}

// The value beside the first line labelled `item`. The search starts at index 3, the sheet's
// fourth row, below the title; an item that occurs twice would give its first value.
Cell summary_value(const Sheet& summary, const std::string& item) {
    for (std::size_t row = 3; row < summary.rows.size(); ++row) {
        if (summary.at(row, 0).is_text(item))
            return summary.at(row, 1);
    }
    ADD_FAILURE() << "no summary line " << item;
    return {};
}

bool near(const Cell& cell, double value) {
    return cell.kind == Cell::Kind::number &&
           std::fabs(cell.number - value) <= 1e-9 * std::max(1.0, std::fabs(value));
}

class ThreeFiles : public ::testing::Test {
protected:
    // Runs before each test, so each has files of its own. A failed save is fatal here, and
    // GoogleTest then doesn't run the test's body, which would otherwise read files that may not
    // exist.
    void SetUp() override {
        report_ = sample::inverted_report();
        saved_ = save_report(dir_.path(), "20261215_214507", report_, picture());
        ASSERT_TRUE(saved_.ok);
    }

    TempDir dir_;
    RunReport report_;
    SavedReport saved_;
};
} // namespace

TEST_F(ThreeFiles, PageOneAndTheSummarySheetStateTheSameVerdictAndFacts) {
    const auto pdftotext = pdf_reading::tool(QStringLiteral("pdftotext"));
    const auto python = workbook_reading::reader();
    // Must come before the tools are used: both optionals are dereferenced below.
    if (!pdftotext || !python)
        GTEST_SKIP() << "needs pdftotext and a python3 with openpyxl";
    // The facts below are written with single spaces between words, so the page is searched in its
    // collapsed form instead of its layout with columns and line breaks.
    const std::string page =
        collapsed(pdf_reading::pages_of(*pdf_reading::layout_text(*pdftotext, saved_.pdf)).at(0));
    const auto workbook = workbook_reading::read(*python, saved_.xlsx);
    ASSERT_TRUE(workbook);
    ASSERT_FALSE(workbook->empty());
    const Sheet& summary = workbook->front();
    EXPECT_EQ(summary.name, "Summary");

    // The outcome right below the title on page 1, and the sheet's first item.
    EXPECT_TRUE(summary_value(summary, "Result").is_text("incomplete"));
    // rfind with position 0 can match only at the start, so this tests a prefix. The space at the
    // end makes "incomplete" a whole word.
    EXPECT_EQ(page.rfind("Alignment verification report incomplete ", 0), 0u) << page;
    // Each label and value serves both files: as two neighbouring cells in the sheet, and joined
    // by one space on the page. A change of wording in either file alone fails here.
    const std::map<std::string, std::string> facts{
        {"Criterion",
         "Static tests, ductile metals: machine bending at most 10.00 % by the vector magnitude, "
         "judged from an axial strain of 1000 \u00B5\u03B5"},
        {"Decision rule", "simple acceptance"},
        {"Run plan",
         "Upright and inverted, each at 0\u00B0 and 180\u00B0: incomplete, missing 5 kN: no inverted "
         "0\u00B0 and no inverted 180\u00B0 capture"},
        {"Worst machine bending",
         "5.12 % \u00B1 0.10 % (expanded uncertainty, k = 2) by the vector magnitude, at "
         "load 10 kN, \"hold\", upper height, pair 0/180 inverted, axial strain 1601.88 "
         "\u00B5\u03B5"},
        {"Machine", "Zwick Z250 (Halle 2)"},
        {"Probe serial number", "PS-2291"},
        {"Probe calibration due", "2027-03-31"},
    };
    for (const auto& [item, value] : facts) {
        EXPECT_TRUE(summary_value(summary, item).is_text(value))
            << item << ": " << summary_value(summary, item);
        EXPECT_NE(page.find(item + " " + value), std::string::npos)
            << "page 1 lacks " << item << ": " << value;
    }
}

TEST_F(ThreeFiles, EveryFileHoldsTheSameMachineBendingRows) {
    const auto pdftotext = pdf_reading::tool(QStringLiteral("pdftotext"));
    const auto python = workbook_reading::reader();
    if (!pdftotext || !python)
        GTEST_SKIP() << "needs pdftotext and a python3 with openpyxl";
    const std::string text = *pdf_reading::layout_text(*pdftotext, saved_.pdf);
    const auto csv = csv_rows(saved_.csv);
    // The upright and the inverted separations share one table, so a row dropped from either list
    // shows in the count.
    ASSERT_EQ(csv.size(), report_.separations.size() + report_.inverted_separations.size());
    const auto workbook = workbook_reading::read(*python, saved_.xlsx);
    ASSERT_TRUE(workbook);
    const Sheet sheet = workbook_reading::sheet(*workbook, "Machine and probe");
    // One header row more than there are separations; the loop below relies on it when it pairs
    // CSV row r with sheet row r + 1.
    ASSERT_EQ(sheet.rows.size(), 1 + csv.size());
    int complete = 0;
    for (std::size_t r = 0; r < csv.size(); ++r) {
        const auto& row = csv[r];
        SCOPED_TRACE("row " + std::to_string(r) + ": " + row.at("load") + ", " + row.at("plane") + ", " +
                     row.at("pair"));
        // The CSV's text decides what kind of cell is expected: empty for empty, a number cell for
        // a text that is wholly a number, a text cell for the rest.
        for (const auto& [name, value] : row) {
            const Cell cell = sheet.at(r + 1, column(sheet, name));
            if (value.empty())
                EXPECT_TRUE(cell.empty()) << name << ": " << cell;
            else if (const auto number = number_of(value))
                EXPECT_TRUE(near(cell, *number)) << name << ": " << value << " vs " << cell;
            else
                EXPECT_TRUE(cell.is_text(value)) << name << ": " << value << " vs " << cell;
        }
        // The PDF line is looked up by the pair without its suffix: "0/180 inverted" becomes
        // "0/180". Without a space find gives npos, and substr then keeps the whole text.
        const std::string pair = row.at("pair").substr(0, row.at("pair").find(' '));
        // An empty axial mean marks an incomplete pair. It has no figures to format, and number_of
        // would give nothing to dereference below, so the row is checked for its "no" and left.
        if (row.at("axial_mean").empty()) {
            EXPECT_TRUE(pdf_reading::line_holds(text, {row.at("plane"), pair, "no"}));
            continue;
        }
        ++complete;
        // Rounds the CSV's figure the way the PDF prints it: form 0 is the general format, any
        // other form the number of decimals. The column must hold a number, as the result of
        // number_of is dereferenced unchecked.
        const auto figure = [&](const char* name, int form) {
            const double value = *number_of(row.at(name));
            return form == 0 ? format_g6(value) : format_fixed(value, form);
        };
        const std::vector<std::string> cells{row.at("plane"),
                                             pair,
                                             figure("axial_mean", 0),
                                             figure("machine_mag", 0),
                                             figure("machine_phi_deg", 1),
                                             figure("machine_percent", 2),
                                             figure("machine_percent_expanded_u", 2),
                                             row.at("machine_class"),
                                             figure("specimen_mag", 0)};
        // Both planes and several pairs share the PDF's text, so the cells are looked for
        // together; single figures could be found in another row.
        EXPECT_TRUE(pdf_reading::line_holds(text, cells)) << pdf_reading::joined(cells);
    }
    // Keeps the loop from passing for the wrong reason: if each row counted as incomplete, no
    // figure would have been compared with the PDF.
    EXPECT_EQ(complete, 6);
}

// Each chart's series point at the Figures sheet's cells, and those cells hold the machine-bending
// rows' figures: per plane (or height), the axial strain and percent of each complete row, its bar from
// percent - U to percent + U, the limit at the criterion's 10 %; on the polar chart the vector's
// components and the limit's circle.
TEST_F(ThreeFiles, WorkbookChartsDrawTheRowsFromTheSheetsOwnCells) {
    const auto python = workbook_reading::reader();
    if (!python)
        GTEST_SKIP() << "needs a python3 with openpyxl";
    const auto workbook = workbook_reading::read(*python, saved_.xlsx);
    const auto charts = workbook_reading::charts(*python, saved_.xlsx);
    ASSERT_TRUE(workbook && charts);
    // The charts are taken by position below, bending at 0 and polar at 1, so their number is
    // settled first.
    ASSERT_EQ(charts->size(), 2u);
    const auto csv = csv_rows(saved_.csv);
    // The complete rows of a series, by its name.
    const auto rows_of = [&](const std::string& series) {
        std::vector<std::map<std::string, std::string>> rows;
        for (const auto& row : csv) {
            const std::string& plane = row.at("plane");
            const std::string name = row.at("pair") == "0/180 inverted" ? plane + " height, inverted"
                                     : row.at("pair") == "0/180"        ? "Plane " + plane
                                                                 : "Plane " + plane + ", " + row.at("pair");
            if (name == series && !row.at("axial_mean").empty())
                rows.push_back(row);
        }
        return rows;
    };
    // For complete rows only; an empty cell would leave nothing to dereference.
    const auto value = [](const std::map<std::string, std::string>& row, const char* name) {
        return *number_of(row.at(name));
    };
    const workbook_reading::Chart& bending = charts->at(0);
    const workbook_reading::Chart& polar = charts->at(1);
    int points = 0;
    for (const std::string series :
         {"Plane A", "Plane B", "upper height, inverted", "lower height, inverted"}) {
        SCOPED_TRACE(series);
        const auto rows = rows_of(series);
        // A series without rows would pass the comparisons below without checking a point.
        ASSERT_FALSE(rows.empty());
        // Returns a copy of the series, or an empty one after recording the failure, so the
        // lookups for the other charts still run.
        const auto find = [&](const workbook_reading::Chart& chart, const std::string& name) {
            for (const workbook_reading::ChartSeries& s : chart.series) {
                if (s.name == name)
                    return s;
            }
            ADD_FAILURE() << chart.title << " has no series " << name;
            return workbook_reading::ChartSeries{};
        };
        // A series holds references to cells, not figures; these are followed into the workbook as
        // read back, so a reference to the wrong range shows up as wrong values or a wrong count.
        const auto x = workbook_reading::referenced(*workbook, find(bending, series).x);
        const auto y = workbook_reading::referenced(*workbook, find(bending, series).y);
        const auto bar = workbook_reading::referenced(*workbook, find(bending, series + ", U (k = 2)").y);
        const auto px = workbook_reading::referenced(*workbook, find(polar, series).x);
        const auto py = workbook_reading::referenced(*workbook, find(polar, series).y);
        ASSERT_EQ(x.size(), rows.size());
        ASSERT_EQ(y.size(), rows.size());
        ASSERT_EQ(px.size(), rows.size());
        ASSERT_EQ(py.size(), rows.size());
        // With n rows there are 2n ends and n - 1 gaps, 3n - 1 cells. Two rows give five: 0 and 1
        // are the first bar, 2 is empty, 3 and 4 are the second bar.
        ASSERT_EQ(bar.size(), 3 * rows.size() - 1) << "two ends a bar, an empty cell between bars";
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const double percent = value(rows[i], "machine_percent");
            const double u = value(rows[i], "machine_percent_expanded_u");
            EXPECT_TRUE(near(x[i], value(rows[i], "axial_mean"))) << x[i];
            EXPECT_TRUE(near(y[i], percent)) << y[i];
            EXPECT_TRUE(near(bar[3 * i], percent - u)) << bar[3 * i];
            EXPECT_TRUE(near(bar[3 * i + 1], percent + u)) << bar[3 * i + 1];
            // No gap follows the last bar: with two rows, i = 1 asks for cell 5 of 5. The empty
            // cells matter because a line drawn through the range would otherwise join one bar to
            // the next.
            if (3 * i + 2 < bar.size()) {
                EXPECT_TRUE(bar[3 * i + 2].empty());
            }
            // The CSV gives the angle in degrees, cos and sin take radians. The point lies at the
            // percent's distance from the origin: 5 % at 90 degrees is x = 0, y = 5.
            const double phi = value(rows[i], "machine_phi_deg") * 3.14159265358979323846 / 180.0;
            // The sample's figures are rounded by hand: its vectors and their angles agree to 1e-2 %.
            EXPECT_NEAR(px[i].number, percent * std::cos(phi), 1e-2);
            EXPECT_NEAR(py[i].number, percent * std::sin(phi), 1e-2);
            ++points;
        }
    }
    // The four series together must account for the same six complete rows that the PDF comparison
    // counts.
    EXPECT_EQ(points, 6);
    // The lambda picks the limit's y reference by the series' name. Its two returns must have the
    // same type, hence std::string() and not a literal at the end.
    for (const Cell& limit : workbook_reading::referenced(*workbook, [&] {
             for (const auto& s : bending.series)
                 if (s.name == "criterion's limit")
                     return s.y;
             return std::string();
         }()))
        EXPECT_TRUE(near(limit, 10.0)) << limit;
    // The polar chart's limit is expected as its last series, after the vectors; the name check
    // catches a series added behind it.
    const auto& circle = polar.series.back();
    EXPECT_EQ(circle.name, "criterion's limit");
    const auto cx = workbook_reading::referenced(*workbook, circle.x);
    const auto cy = workbook_reading::referenced(*workbook, circle.y);
    ASSERT_EQ(cx.size(), cy.size());
    // Enough points for the outline to look like a circle; it also keeps the loop below from
    // running over nothing.
    ASSERT_GE(cx.size(), 24u);
    // Each point must lie 10 from the origin, whatever its angle: (6, 8) would pass, (6, 6) would
    // not.
    for (std::size_t i = 0; i < cx.size(); ++i)
        EXPECT_NEAR(std::hypot(cx[i].number, cy[i].number), 10.0, 1e-9);
}

// An operator's name of 3,000 characters without a space: wrapped inside the word, page 1's facts stay
// on page 1, the name is there whole, and no page is left empty.
TEST(ReportLongName, WrapsInsideTheWordAndKeepsPageOneToOnePage) {
    RunReport report = sample::report();
    std::string name;
    // Adds seven letters at a time and stops at 3,003, the first multiple of 7 not below 3,000;
    // the resize then cuts the last three.
    while (name.size() < 3000)
        name += "Mueller";
    name.resize(3000);
    report.subject.operator_name = name;
    TempDir dir;
    const fs::path path = dir.path() / "report.pdf";
    // Written before the tool is looked for, so a failure to write shows even where pdftotext is
    // missing.
    ASSERT_TRUE(write_report_pdf(path, report, picture()));
    const auto pdftotext = pdf_reading::tool(QStringLiteral("pdftotext"));
    if (!pdftotext)
        GTEST_SKIP() << "pdftotext (Debian's poppler-utils) is not on the PATH";
    const auto pages = pdf_reading::pages_of(*pdf_reading::layout_text(*pdftotext, path));
    // Pages 0 and 1 are indexed below, so too few pages must end the test here.
    ASSERT_GE(pages.size(), 3u);
    // Taking out spaces and line breaks joins the pieces of the wrapped name again. Any other text
    // between two pieces would stay in and break the match.
    std::string squeezed;
    for (const char c : pages[0]) {
        if (c != ' ' && c != '\n')
            squeezed += c;
    }
    EXPECT_NE(squeezed.find("Operator" + name), std::string::npos) << "the name is not whole on page 1";
    EXPECT_NE(pages[0].find("Reviewed by"), std::string::npos) << "the lines to sign went past page 1";
    EXPECT_EQ(collapsed(pages[1]).rfind("Zero ", 0), 0u) << "page 2 begins with the details";
    for (std::size_t p = 0; p < pages.size(); ++p) {
        std::string body;
        // Leaves the footer out, so that a page holding nothing else has an empty body. The comma
        // in the prefix keeps the title on page 1, which has no comma there, from counting as a
        // footer.
        for (const std::string& line : pdf_reading::lines_of(pages[p]))
            if (collapsed(line).rfind("Alignment verification report, ", 0) != 0)
                body += collapsed(line);
        EXPECT_FALSE(body.empty()) << "page " << p + 1 << " holds only its footer";
    }
}
