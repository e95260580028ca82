// The report's PDF as a reader sees it: its text extracted by poppler's pdftotext (what a viewer's
// search and copy find), checked for the facts an auditor looks for; the file itself checked whatever
// tools there are.

#include "file_bytes.h"
#include "number_format.h"
#include "pdf_reading.h"
#include "report_csv.h"
#include "report_pdf.h"
#include "sample_report.h"
#include "temp_dir.h"

#include "csv_reader.h"

#include <QColor>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <filesystem>
#include <limits>
#include <numbers>
#include <optional>
#include <ostream>
#include <regex>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace fs = std::filesystem;
using pdf_reading::collapsed;
using pdf_reading::joined;
using pdf_reading::line_holds;
using pdf_reading::lines_of;
using pdf_reading::occurrences;
using pdf_reading::pages_of;

namespace {
// A stand-in for the main window's picture: a window-sized image with a frame and two circles.
QImage window_picture() {
    // Both circles lie clear of each other and of the frame: with radius 250 they span x 80 to 580
    // and 700 to 1200, inside a frame that runs from 10 to 1270 across and from 10 to 750 down.
    QImage image(1280, 760, QImage::Format_RGB32);
    image.fill(QColor(240, 240, 240));
    QPainter painter(&image);
    painter.setPen(QPen(Qt::black, 3));
    painter.drawRect(10, 10, 1260, 740);
    painter.setPen(QPen(QColor(0, 120, 200), 4));
    painter.drawEllipse(QPoint(330, 380), 250, 250);
    painter.drawEllipse(QPoint(950, 380), 250, 250);
    return image;
}

// Expected cells are compared as text, so a strain has to come out digit for digit as the report
// prints it. The tests go through the formatter here instead of typing most figures out.
std::string strain(double value) {
    return format_g6(value);
}
// Takes degrees, one decimal. Figures held in radians must be converted by the caller first.
std::string angle(double value) {
    return format_fixed(value, 1);
}
// Two decimals: 5.11768 gives "5.12", which is how page 1 and the tables show a figure that the
// verdict's sentence prints as 5.11768.
std::string percent(double value) {
    return format_fixed(value, 2);
}

// The common path of the tests that read the PDF's text: write the report to a file, check the
// file itself, then hand back what pdftotext reads from it. GoogleTest builds a new fixture for
// each test, so tests share neither the directory nor the report file.
class ReportPdf : public ::testing::Test {
protected:
    // Writes the report and checks the file; the text when pdftotext is there, else nothing.
    std::optional<std::string> written_text(const RunReport& report,
                                            const QImage& picture = window_picture()) {
        // The name is the same on every call, so a test that writes several reports finds the
        // latest one here. It must stay the same as in path(), which the pdfinfo check opens.
        const fs::path path = dir_.path() / "report.pdf";
        // EXPECT and not ASSERT, because ASSERT returns without a value and so doesn't compile in
        // a function that returns one. After a failed write the function carries on, and the
        // checks below report what is there.
        EXPECT_TRUE(write_report_pdf(path, report, picture));
        pdf_reading::expect_whole_pdf(path);
        // Looked up after the file's checks, so that these run on machines without poppler too.
        const auto pdftotext = pdf_reading::tool(QStringLiteral("pdftotext"));
        if (!pdftotext)
            return std::nullopt;
        // A pdftotext that is there but fails has already failed the test in output_of. The empty
        // string keeps the optional filled, so that such a run isn't taken for one without the
        // program: nothing returned means "not found" and leads to a skip.
        return pdf_reading::layout_text(*pdftotext, path).value_or(std::string());
    }
    // For tests that need the file itself and not its text; it is there once written_text has run.
    fs::path path() const { return dir_.path() / "report.pdf"; }

    TempDir dir_;
};

// A macro because GTEST_SKIP returns from the function it stands in, which has to be the test's
// body: from a helper it would leave just the helper. It belongs before the first use of *text,
// which is empty without the program. Failures recorded by written_text still count, since
// GoogleTest reports a test with a failure as failed even when it goes on to skip.
#define SKIP_WITHOUT_PDFTOTEXT(text)                                                                         \
    if (!(text))                                                                                             \
    GTEST_SKIP() << "pdftotext (Debian's poppler-utils) is not on the PATH: the PDF was written and is a "   \
                    "whole PDF, but its text is not read back"
} // namespace

TEST_F(ReportPdf, IsAnA4PortraitPdfWithThePictureOnAPageOfItsOwn) {
    const auto text = written_text(sample::report());
    SKIP_WITHOUT_PDFTOTEXT(text);
    // pdfinfo comes in the same package as pdftotext, so once that was found its absence is a
    // failure and not a reason to skip.
    const auto pdfinfo = pdf_reading::tool(QStringLiteral("pdfinfo"));
    ASSERT_TRUE(pdfinfo) << "pdfinfo missing beside pdftotext";
    const auto info = pdf_reading::output_of(*pdfinfo, {pdf_reading::qt_path(path())});
    ASSERT_TRUE(info);
    // "Page size: 595 x 842 pts (A4)" (poppler rounds): A4, and portrait.
    std::smatch size;
    // Collapsed because pdfinfo pads its values into a column, while the pattern has single
    // spaces. It needs a name: the match keeps iterators into the string, and std::regex_search
    // refuses a temporary one for that reason.
    const std::string info_text = collapsed(*info);
    ASSERT_TRUE(
        std::regex_search(info_text, size, std::regex(R"(Page size: ([0-9.]+) x ([0-9.]+) pts \(A4\))")))
        << *info;
    // std::from_chars reads a decimal point whatever the locale is, so "595.28" gives 595.28 under
    // a German one too.
    const auto points = [](const std::string& text) {
        double value = 0.0;
        std::from_chars(text.data(), text.data() + text.size(), value);
        return value;
    };
    // Group 1 is the width and group 2 the height: 595 < 842 is portrait. As strings the
    // comparison would go by characters and not by size.
    EXPECT_LT(points(size[1].str()), points(size[2].str())) << "portrait";
    EXPECT_NE(collapsed(*info).find("Title: Alignment verification report"), std::string::npos) << *info;

    const auto pages = pages_of(*text);
    ASSERT_GE(pages.size(), 2u);
    // rfind with position 0 can match nowhere but at the start, so a result of 0 means "begins
    // with". The same test is used for other line and page beginnings below.
    EXPECT_EQ(collapsed(pages.front()).rfind("Alignment verification report", 0), 0u) << pages.front();
    const std::string last = collapsed(pages.back());
    EXPECT_NE(last.find("The main window when the report was saved"), std::string::npos) << last;
    EXPECT_EQ(last.find("Worst class"), std::string::npos) << "the picture's page holds only the picture";
    // The page count here comes from the form feeds in the text, so this also checks the total the
    // footer prints: with 5 pages the last one must say "page 5 of 5".
    EXPECT_NE(last.find("page " + std::to_string(pages.size()) + " of " + std::to_string(pages.size())),
              std::string::npos)
        << last;
}

TEST_F(ReportPdf, WithoutAPictureThereIsNoPicturePage) {
    // A default QImage is a null image, which stands for "no picture" to the report.
    const auto text = written_text(sample::report(), QImage());
    SKIP_WITHOUT_PDFTOTEXT(text);
    EXPECT_EQ(collapsed(*text).find("The main window when the report was saved"), std::string::npos);
    // An empty text would pass the check above as well; this one proves that there was a report to
    // search.
    EXPECT_NE(collapsed(*text).find("Worst class"), std::string::npos);
}

TEST_F(ReportPdf, HeaderStatesTheRunsFacts) {
    const auto text = written_text(sample::report());
    SKIP_WITHOUT_PDFTOTEXT(text);
    const std::string all = collapsed(*text);
    for (const std::string& fact :
         {std::string("Alignment verification report"), std::string("Date and time 2026-12-15 21:45:07"),
          std::string("Machine Zwick Z250 (Halle 2)"), std::string("Specimen (probe) Probe E-17"),
          std::string("Operator J\u00F6rg M\u00FCller"), std::string("Program version 0.4.2-test"),
          std::string("Configuration file /home/lab/Pr\u00FCfstand/alignment_config.yaml"),
          std::string("Amplifier port COM3"), std::string("Actual data rate 49.9871 Hz"),
          std::string("Probe serial number PS-2291"), std::string("Probe calibration due 2027-03-31"),
          std::string("Units strains in \u00B5\u03B5;")})
        EXPECT_NE(all.find(fact), std::string::npos) << "missing: " << fact;
}

TEST_F(ReportPdf, ZeroSaysWhenOverHowManyFramesAndEachChannelsValue) {
    const RunReport report = sample::report();
    const auto text = written_text(report);
    SKIP_WITHOUT_PDFTOTEXT(text);
    const std::string all = collapsed(*text);
    EXPECT_NE(all.find("at 2026-12-15 21:30:02, the mean of each channel over 250 frames"),
              std::string::npos);
    EXPECT_NE(all.find("The probe was zeroed hanging free."), std::string::npos);
    // The two lists become the table's two lines, heading first and then one cell for each
    // channel, in the order in which the offsets are stored. line_holds lets other words stand
    // between the cells, so the unit after "Zero" doesn't disturb the match.
    std::vector<std::string> channels = {"Channel"};
    std::vector<std::string> zeros = {"Zero"};
    for (const auto& [channel, offset] : report.zero->offsets) {
        channels.push_back(std::to_string(channel));
        zeros.push_back(strain(offset));
    }
    // Searched in *text and not in the collapsed string, which is one single line: there the cells
    // could be found scattered over the whole report.
    EXPECT_TRUE(line_holds(*text, channels)) << joined(channels);
    EXPECT_TRUE(line_holds(*text, zeros)) << joined(zeros);
    // The sentence belongs to a run without a zero, as the empty report below shows.
    EXPECT_EQ(all.find("No zero was in force"), std::string::npos);
}

// The rows rest on line_holds matching whole words. In " Class 3 3.00 " the cell "Class" is found
// at 0 and the search goes on at 6, the space before "3"; " 3 " is found there and the search goes
// on at 8, the space before "3.00". Each space closes one word and opens the next, and "3" can't
// be satisfied by "30" or "3.00".
TEST_F(ReportPdf, ClassTablesAndTheSwitchAt1000) {
    const auto text = written_text(sample::report());
    SKIP_WITHOUT_PDFTOTEXT(text);
    const std::string all = collapsed(*text);
    EXPECT_NE(
        all.find("judged on its bending magnitude (vector magnitude) while its axial strain is below 1000, "
                 "and on its percent bending from an axial strain of 1000 upward"),
        std::string::npos);
    EXPECT_NE(all.find("Small-strain table (axial strain below 1000)"), std::string::npos);
    EXPECT_NE(all.find("Percent table (axial strain 1000 or more)"), std::string::npos);
    // The two tables side by side: each row of one beside the same row of the other.
    // Each table under its title, a class and its limit to a line.
    for (const std::vector<std::string>& row : std::vector<std::vector<std::string>>{
             {"Class", "3", "30"}, {"Class", "10", "100"}, {"Class", "3", "3.00"}, {"Class", "10", "10.00"}})
        EXPECT_TRUE(line_holds(*text, row)) << joined(row);
    EXPECT_NE(all.find("Out-of-class entry, when no row of the table holds the measure: out of class."),
              std::string::npos);
}

// Checks the wording alone; the figures under the two names are compared row by row in the next
// test.
TEST_F(ReportPdf, BothBendingMeasuresAreNamed) {
    const auto text = written_text(sample::report());
    SKIP_WITHOUT_PDFTOTEXT(text);
    const std::string all = collapsed(*text);
    EXPECT_NE(all.find("Bending, vector magnitude (E1012 true maximum)"), std::string::npos);
    EXPECT_NE(all.find("Bending, largest gauge deviation (simple maximum)"), std::string::npos);
}

TEST_F(ReportPdf, EveryCapturePlaneIsARowWithBothMeasures) {
    const RunReport report = sample::report();
    const auto text = written_text(report);
    SKIP_WITHOUT_PDFTOTEXT(text);
    for (const Capture& c : report.captures) {
        for (const auto& [plane, figures] : {std::pair{"A", c.a}, std::pair{"B", c.b}}) {
            // The loop's list holds copies of the plane's figures, which live until the loop ends,
            // so a reference into them is good for the whole body.
            const BendingMeasures& measures = figures.measures;
            // The direction is held in radians here and printed in degrees, so pi / 2 must show as
            // "90.0". The separations and heights further down carry phi_deg and need no
            // conversion.
            const std::vector<std::string> cells = {plane,
                                                    strain(figures.result.eps_ax),
                                                    strain(measures.vector_mag),
                                                    angle(figures.result.phi * 180.0 / std::numbers::pi),
                                                    percent(measures.vector_percent),
                                                    strain(measures.gauge_max),
                                                    percent(measures.gauge_max_percent)};
            // The cells needn't be neighbours, just in order: the uncertainty's column after the
            // percent bending is left out here and has a test of its own.
            EXPECT_TRUE(line_holds(*text, cells)) << "capture " << c.number << ": " << joined(cells);
        }
        // Number, orientation and frames on the row of plane A.
        EXPECT_TRUE(
            line_holds(*text, {std::to_string(c.number), std::to_string(c.label.orientation_deg) + "\u00B0",
                               std::to_string(c.frames), "A", strain(c.a.result.eps_ax)}))
            << "capture " << c.number;
    }
}

TEST_F(ReportPdf, MachineBendingShowsTheFiguresOfTheCsv) {
    const RunReport report = sample::report();
    const auto text = written_text(report);
    SKIP_WITHOUT_PDFTOTEXT(text);
    // The CSV's rows, read back, formatted as the PDF shows them: both files must tell the same figures.
    const auto rows = read_csv(report_csv_text(report));
    // One heading row and one row for each separation, complete or not. The loop below relies on
    // it when it starts at 1.
    ASSERT_EQ(rows.size(), 1 + report.separations.size());
    // Starts from NaN because std::from_chars leaves the value alone when it can't read the cell.
    // An unreadable cell then shows as NaN instead of passing for a zero.
    const auto number = [](const std::string& cell) {
        double value = std::numeric_limits<double>::quiet_NaN();
        std::from_chars(cell.data(), cell.data() + cell.size(), value);
        return value;
    };
    // Counted so that the test can't pass by skipping every row.
    int complete = 0;
    for (std::size_t i = 1; i < rows.size(); ++i) {
        // Cell 3 is the mean axial strain, which is empty for a pair that lacks a capture. Such a
        // row has no figures to compare.
        const CsvRow& row = rows[i];
        if (row[3].empty())
            continue;
        ++complete;
        // Cells 1 and 2, plane and pair, are taken as they stand; the numbers are rounded as the
        // PDF rounds them, or the CSV's digits wouldn't match. Cell 7 is not compared here. A
        // column added to or moved in the CSV shifts these indexes.
        const std::vector<std::string> cells = {row[1],
                                                row[2],
                                                strain(number(row[3])),
                                                strain(number(row[4])),
                                                angle(number(row[5])),
                                                percent(number(row[6])),
                                                strain(number(row[8])),
                                                angle(number(row[9])),
                                                percent(number(row[10]))};
        EXPECT_TRUE(line_holds(*text, cells)) << "CSV row " << i << ": " << joined(cells);
    }
    // Two loads, each with the pair 0/180 complete on planes A and B: 2 x 2 = 4.
    EXPECT_EQ(complete, 4);
    // The captures used, and the quoted load as typed.
    EXPECT_TRUE(line_holds(*text, {"0/180", "3,", "4"}));
    EXPECT_NE(collapsed(*text).find(sample::QUOTED_LOAD), std::string::npos);
}

TEST_F(ReportPdf, MissingPairSaysWhatIsMissing) {
    const auto text = written_text(sample::report());
    SKIP_WITHOUT_PDFTOTEXT(text);
    // Once for plane A and once for plane B. The count is taken on the text as extracted, so the
    // message must also stand unbroken on its line.
    EXPECT_EQ(occurrences(*text, sample::MISSING_TEXT), 2u);
    EXPECT_TRUE(line_holds(*text, {"A", "90/270", "no", "270\u00B0", "capture"}));
    EXPECT_TRUE(line_holds(*text, {"B", "90/270", "no", "270\u00B0", "capture"}));
}

TEST_F(ReportPdf, VerdictNamesTheWorstClassesAndWhatTheyWereJudgedOn) {
    const auto text = written_text(sample::report());
    SKIP_WITHOUT_PDFTOTEXT(text);
    const std::string all = collapsed(*text);
    // The sentence wraps in the PDF, which is why it is looked for in the collapsed text. It names
    // the table as well, since the axial strain decides which measure counts: 1600 is not below
    // 1000, so the percent bending does.
    EXPECT_NE(
        all.find("Worst class over all captures and planes: Class 10, capture 3, plane B, judged on percent "
                 "bending 4.45 % at axial strain 1600 \u00B5\u03B5 against the percent table."),
        std::string::npos)
        << all;
    // Judged on the pair's machine bending and not on a single capture, so the sentence names a
    // load and a pair where the one above names a capture.
    EXPECT_NE(
        all.find("Worst class of the machine bending: Class 10, load 10 kN, \"hold\", plane A, pair 0/180, "
                 "judged on percent bending 5.11768 % at axial strain 1599.88 \u00B5\u03B5 against the "
                 "percent table."),
        std::string::npos)
        << all;
}

TEST_F(ReportPdf, VerdictOnTheSmallStrainTableAndOutOfClass) {
    RunReport report = sample::report();
    // The verdict is changed by hand and not judged anew: the test is about how the PDF words a
    // verdict, whatever the captures say. With the small-strain table the measure is a strain and
    // not a percentage, so the sentence must change both its name and its unit.
    report.verdict.captures->percent_table = false;
    report.verdict.captures->measure = 41.203;
    report.verdict.captures->eps_ax = 798.12;
    // The machine's verdict keeps its percent table and its axial strain of 1599.88, so the
    // sentence expected below mixes the new measure with the sample's other figures.
    report.verdict.machine->class_name = "out of class";
    report.verdict.machine->out_of_class = true;
    report.verdict.machine->rank = 2;
    report.verdict.machine->measure = 12.3456;
    const auto text = written_text(report);
    SKIP_WITHOUT_PDFTOTEXT(text);
    const std::string all = collapsed(*text);
    EXPECT_NE(
        all.find("capture 3, plane B, judged on bending magnitude 41.203 \u00B5\u03B5 at axial strain 798.12 "
                 "\u00B5\u03B5 against the small-strain table."),
        std::string::npos);
    EXPECT_NE(all.find("Worst class of the machine bending: out of class, load"), std::string::npos);
    EXPECT_NE(all.find("percent bending 12.3456 % at axial strain 1599.88 \u00B5\u03B5 against the percent "
                       "table (no row "
                       "holds it)."),
              std::string::npos);
}

// A run without captures still gets its report, and each part that has nothing to show must say so
// in words instead of leaving a gap.
TEST_F(ReportPdf, EmptyRunSaysThereIsNothing) {
    const auto text = written_text(sample::empty_report());
    SKIP_WITHOUT_PDFTOTEXT(text);
    const std::string all = collapsed(*text);
    EXPECT_NE(all.find("No zero was in force"), std::string::npos);
    EXPECT_NE(all.find("Worst class over all captures and planes: no captures."), std::string::npos);
    EXPECT_NE(all.find("Worst class of the machine bending: no complete pair."), std::string::npos);
}

TEST_F(ReportPdf, NonFiniteFiguresAsTheProgramPrintsThem) {
    RunReport report = sample::report();
    // Three non-finite values in three different tables or columns, so that each one can be
    // recognised by its neighbours. The classes aren't judged anew, so the last capture's plane B
    // keeps the class it had.
    report.captures.back().b.result.eps_ax = std::numeric_limits<double>::quiet_NaN();
    report.captures.back().b.measures.vector_percent = std::numeric_limits<double>::infinity();
    report.separations.front().machine.phi_deg = -std::numeric_limits<double>::infinity();
    const auto text = written_text(report);
    SKIP_WITHOUT_PDFTOTEXT(text);
    // The magnitude next to the NaN is untouched, which shows that one bad figure doesn't spoil
    // the rest of its row.
    EXPECT_TRUE(line_holds(*text, {"B", "nan", strain(report.captures.back().b.measures.vector_mag)}));
    // Whole words again: " inf " doesn't match "-inf", so the separation's angle can't satisfy
    // this line. "Class 10" may be one cell although it has a space, because the line is collapsed
    // before the search.
    EXPECT_TRUE(line_holds(*text, {"inf", "Class 10"}));
    EXPECT_TRUE(line_holds(*text, {"A", "0/180", strain(report.separations.front().axial_mean),
                                   strain(report.separations.front().machine.mag), "-inf"}));
}

TEST_F(ReportPdf, ManyCapturesRunOverPagesWithEveryCaptureWholeOnOnePage) {
    RunReport report = sample::report();
    // The sample has captures 1 to 5, so 55 more make 60. The index runs through the five in turn:
    // 6 % 5 = 1 repeats capture 2, and 60 % 5 = 0 repeats capture 1.
    for (int n = 6; n <= 60; ++n) {
        // A copy and not a reference: the number is changed without touching the model, and
        // push_back may move the vector's elements.
        Capture c = report.captures[static_cast<std::size_t>(n % 5)];
        c.number = n;
        report.captures.push_back(c);
    }
    const auto text = written_text(report);
    SKIP_WITHOUT_PDFTOTEXT(text);
    const auto pages = pages_of(*text);
    EXPECT_GE(pages.size(), 4u);
    // A capture's first row starts with its number and date, its second row (plane B, the time below the
    // date) is the next line on the same page.
    const std::regex first_row(R"(^\s*([0-9]+)\s+2026-12-15\s.*\sA\s)");
    // Numbers in the order in which they are met, so that order, gaps and repeats can be judged
    // together at the end.
    std::vector<int> seen;
    int pages_with_captures = 0;
    for (const std::string& page : pages) {
        const auto lines = lines_of(page);
        bool has_captures = false;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            // For a line such as "  12  2026-12-15 ... A ..." group 1 is "12". The date keeps
            // lines of other tables from counting as captures, and the lone "A" demands the row of
            // plane A.
            std::smatch match;
            if (!std::regex_search(lines[i], match, first_row))
                continue;
            has_captures = true;
            const int number = std::stoi(match[1].str());
            seen.push_back(number);
            // Has to stop the test, because the next line is read right after. A first row that is
            // the last line of its page means that the capture was split.
            ASSERT_LT(i + 1, lines.size()) << "capture " << number << " ends its page after plane A";
            EXPECT_TRUE(line_holds(lines[i + 1], {"B"})) << "capture " << number << ": " << lines[i + 1];
        }
        if (has_captures) {
            ++pages_with_captures;
            // The table's header at the top of each page it runs over.
            EXPECT_TRUE(line_holds(page, {"No.", "Time", "Load"})) << page;
        }
    }
    // With fewer pages the table would hardly have been broken, and the checks on page breaks
    // would prove little.
    EXPECT_GE(pages_with_captures, 3);
    std::vector<int> expected;
    for (int n = 1; n <= 60; ++n)
        expected.push_back(n);
    // Comparing the whole sequence finds a capture that was lost, printed twice or moved out of
    // order at a page break.
    EXPECT_EQ(seen, expected);
}

TEST_F(ReportPdf, ManySeparationsRunOverPagesWithNoLoadLeftAtAPagesFoot) {
    RunReport report = sample::report();
    // A copy, because the loop below appends to report.separations and would otherwise walk over a
    // vector that grows under it.
    const std::vector<Separation> model = report.separations;
    for (int load = 0; load < 40; ++load) {
        // Taken by value, so that each copy gets its own load while the model stays as it is.
        for (Separation s : model) {
            s.load = std::to_string(load) + " kN";
            report.separations.push_back(s);
        }
    }
    const auto text = written_text(report);
    SKIP_WITHOUT_PDFTOTEXT(text);
    int loads = 0;
    for (const std::string& page : pages_of(*text)) {
        // Blank lines are dropped first, so that "the next line" means the next printed one and
        // not the space below the load's line.
        std::vector<std::string> lines;
        for (const std::string& line : lines_of(page))
            if (!collapsed(line).empty())
                lines.push_back(line);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (collapsed(lines[i]).rfind("Load: ", 0) != 0)
                continue;
            ++loads;
            // Fails when a load's line is the last one on its page, and keeps the next line's
            // access within the vector.
            ASSERT_LT(i + 1, lines.size());
            EXPECT_TRUE(line_holds(lines[i + 1], {"A", "0/180"}))
                << lines[i] << " is followed by " << lines[i + 1];
        }
    }
    // The sample's own 2 loads and 40 added ones. The added "5 kN" bears the name of one of the
    // sample's loads but comes later in the list, and counts as a load of its own.
    EXPECT_EQ(loads, 42);
}

// One outcome of page 1 and what must be read there. The report is a function and not a value, so
// it is built when the test runs and not while the table is set up. The name becomes part of the
// test's name, so it must be unique and made of letters, digits or underscores.
struct PageOneCase {
    const char* name;
    RunReport (*report)();
    const char* outcome;
    const char* criterion;
    const char* plan;
};

// Shown by its name where GoogleTest prints the parameter (`ctest -N`), not as the bytes of the struct.
void PrintTo(const PageOneCase& c, std::ostream* os) {
    *os << c.name;
}

// The sample run passes the 10 % of static tests of ductile metals and fails the fatigue tests' 5 %
// (its worst machine bending is 5.12 %); under the plan of four orientations it lacks captures.
const PageOneCase PAGE_ONE_CASES[] = {
    {"Pass", sample::report, "PASS",
     "Static tests, ductile metals: machine bending at most 10.00 % by the vector magnitude, judged from an "
     "axial strain of 1000 \u00B5\u03B5",
     "Run plan Free: complete"},
    {"Fail", sample::failing_report, "FAIL",
     "Fatigue tests: machine bending at most 5.00 % by the vector magnitude, judged from an axial strain of "
     "1000 \u00B5\u03B5",
     "Run plan Free: complete"},
    {"Incomplete", sample::incomplete_report, "incomplete",
     "Static tests, ductile metals: machine bending at most 10.00 % by the vector magnitude, judged from an "
     "axial strain of 1000 \u00B5\u03B5",
     "Run plan 0\u00B0, 90\u00B0, 180\u00B0, 270\u00B0: incomplete, missing 5 kN: no 90\u00B0 and no "
     "270\u00B0 capture; 10 kN, \"hold\": no 270\u00B0 capture"},
};

// Takes the parameter through WithParamInterface because ReportPdf is already a Test;
// TestWithParam would bring in a second Test base.
class PageOne : public ReportPdf, public ::testing::WithParamInterface<PageOneCase> {};

TEST_P(PageOne, SummaryReadsTheVerdictTheRunDemandsWithItsCriterionWorstFigureAndPlan) {
    const PageOneCase& c = GetParam();
    const RunReport report = c.report();
    // Checked before the PDF is written, so that a change in how the sample is judged is told
    // apart from a fault in the page.
    ASSERT_EQ(outcome_text(report.acceptance.outcome), c.outcome) << "the sample run judged otherwise";
    const auto text = written_text(report);
    SKIP_WITHOUT_PDFTOTEXT(text);
    const auto pages = pages_of(*text);
    ASSERT_FALSE(pages.empty());
    const std::string page = collapsed(pages.front());
    // The outcome in its own words right below the title, before anything else.
    EXPECT_EQ(page.rfind("Alignment verification report " + std::string(c.outcome) + " Criterion ", 0), 0u)
        << page;
    for (const char* other : {"PASS", "FAIL", "incomplete"}) {
        // The spaces make this a search for the bare word. The plan's line "incomplete, missing 5
        // kN" has a comma after the word and so doesn't count; what does is the outcome printed
        // below the title.
        const bool found = (" " + page + " ").find(" " + std::string(other) + " ") != std::string::npos;
        EXPECT_EQ(found, std::string(other) == c.outcome) << other;
    }
    const AcceptanceVerdict& a = report.acceptance;
    // The worst figure's parts are used below, so a verdict without one ends the test here.
    ASSERT_TRUE(a.worst);
    const std::string worst = "Worst machine bending " + percent(a.worst_percent) + " % \u00B1 " +
                              percent(a.worst_expanded) +
                              " % (expanded uncertainty, k = 2) by the vector magnitude, at load 10 kN, "
                              "\"hold\", plane A, pair 0/180, axial strain 1599.88 \u00B5\u03B5";
    // What the three cases share, with criterion and plan taken from the case. The counts add up
    // to the sample's 4 complete pairs: the 2 at 10 kN are judged, and the 2 at 5 kN lie below the
    // axial strain of 1000.
    for (const std::string& fact :
         {"Criterion " + std::string(c.criterion), worst, std::string("Decision rule simple acceptance"),
          std::string("Figures judged 2; 2 below the criterion's axial strain, not judged"),
          std::string(c.plan), std::string("Class Class 10 (worst class of the machine bending)"),
          std::string("Machine Zwick Z250 (Halle 2)"), std::string("Probe serial number PS-2291"),
          std::string("Amplifier port COM3"), std::string("Performed by J\u00F6rg M\u00FCller Signature"),
          std::string("Reviewed by ________________________ Signature ________________________ Date")})
        EXPECT_NE(page.find(fact), std::string::npos) << "page 1 lacks: " << fact << "\n" << page;
    // The details begin on page 2.
    EXPECT_EQ(page.find("Class tables"), std::string::npos);
}

// The last argument names each instance after its case, as in "Outcomes/PageOne.<test>/Pass",
// instead of numbering them.
INSTANTIATE_TEST_SUITE_P(Outcomes, PageOne, ::testing::ValuesIn(PAGE_ONE_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ReportPdf, GuardBandSaysWhatTheVerdictWasDecidedOn) {
    RunReport report = sample::report();
    // Judged anew under the other rule, since page 1 prints what report.acceptance holds.
    sample::judge(report, RunPlan::free, 0, DecisionRule::guard_band);
    const auto text = written_text(report);
    SKIP_WITHOUT_PDFTOTEXT(text);
    const std::string page = collapsed(pages_of(*text).front());
    EXPECT_NE(page.find("Decision rule guard band of the expanded uncertainty (k = 2)"), std::string::npos);
    // Under a guard band the figure decided on differs from the measured one, so the page has to
    // print both. The semicolon ties the number to its place in the sentence.
    EXPECT_NE(page.find("; decided on " + percent(report.acceptance.worst_decided_on) + " %"),
              std::string::npos)
        << page;
}

TEST_F(ReportPdf, WorstFigureWithoutAKnownUncertaintySaysSo) {
    RunReport report = sample::report();
    // Every uncertainty is replaced, so whichever pair is the worst has none. The judging must
    // come after this loop to take the change over.
    for (MachineUncertainty& u : report.separation_uncertainties)
        u = sample::unknown_uncertainty();
    sample::judge(report, RunPlan::free, 0);
    const auto text = written_text(report);
    SKIP_WITHOUT_PDFTOTEXT(text);
    const std::string page = collapsed(pages_of(*text).front());
    EXPECT_NE(page.find("Worst machine bending 5.12 % (uncertainty not known) by the vector magnitude"),
              std::string::npos)
        << page;
    // An unknown uncertainty must be put into words and not be printed as a number that isn't one.
    EXPECT_EQ(page.find("\u00B1 nan"), std::string::npos);
}

TEST_F(ReportPdf, EveryStrainHeadingCarriesTheConfiguredUnit) {
    // The inverted sample is used because it has the tables of the upright run and those per
    // height, and so more headings with a unit.
    RunReport report = sample::inverted_report();
    // The sign is U+00B5, the micro sign. The comparison goes by bytes, so the Greek letter mu,
    // which looks the same, would not match.
    report.strain_unit = "\u00B5m/m";
    const auto text = written_text(report);
    SKIP_WITHOUT_PDFTOTEXT(text);
    const std::string all = collapsed(*text);
    // Zero 1, small-strain class table 1, captures 3 (axial strain, magnitude, largest deviation),
    // machine and probe bending 3 (mean axial strain, both magnitudes), inverted rows 3, heights 3,
    // the figure's axis of axial strain 1.
    EXPECT_EQ(occurrences(all, "(\u00B5m/m)"), 15u) << all;
    // Goes further than the count above: it also finds the default unit in running text, such as
    // the verdict's sentences.
    EXPECT_EQ(all.find("\u00B5\u03B5"), std::string::npos)
        << "the default unit shows despite another configured";
    EXPECT_NE(all.find("Units strains in \u00B5m/m;"), std::string::npos);
    EXPECT_TRUE(line_holds(*text, {"Zero", "(\u00B5m/m)", "12.5"}));
}

TEST_F(ReportPdf, InvertedRunShowsEachHeightsRowsAndTheMeanOfBothPoses) {
    const RunReport report = sample::inverted_report();
    const auto text = written_text(report);
    SKIP_WITHOUT_PDFTOTEXT(text);
    const std::string all = collapsed(*text);
    EXPECT_NE(all.find("Probe inverted"), std::string::npos);
    EXPECT_NE(all.find("Machine bending per height, upright and inverted"), std::string::npos);
    // One index serves two lists: inverted_uncertainties[i] belongs to inverted_separations[i], so
    // both must keep the same order and length.
    for (std::size_t i = 0; i < report.inverted_separations.size(); ++i) {
        const HeightSeparation& h = report.inverted_separations[i];
        const std::vector<std::string> cells = {
            height_name(h.height),
            h.plane,
            "0/180",
            strain(h.axial_mean),
            strain(h.machine.mag),
            angle(h.machine.phi_deg),
            percent(h.machine.percent),
            percent(report.inverted_uncertainties[i].expanded_vector_percent),
            strain(h.specimen.mag),
            angle(h.specimen.phi_deg),
            percent(h.specimen.percent),
            "6,",
            "7"};
        EXPECT_TRUE(line_holds(*text, cells)) << joined(cells);
    }
    // The heights and their uncertainties run in parallel in the same way. The row gives
    // magnitude, angle and percent for the upright pose, the inverted pose and their mean; the
    // uncertainty and the class at its end belong to the mean.
    for (std::size_t i = 0; i < report.heights.size(); ++i) {
        const HeightBending& h = report.heights[i];
        const std::vector<std::string> cells = {
            height_name(h.height),
            strain(h.upright.mag),
            angle(h.upright.phi_deg),
            percent(h.upright.percent),
            strain(h.inverted.mag),
            angle(h.inverted.phi_deg),
            percent(h.inverted.percent),
            strain(h.mean.mag),
            angle(h.mean.phi_deg),
            percent(h.mean.percent),
            percent(report.height_uncertainties[i].expanded_vector_percent),
            h.mean_class};
        EXPECT_TRUE(line_holds(*text, cells)) << joined(cells);
    }
    // The worst figure is the upper height's from the inverted pair, named as such on page 1.
    EXPECT_NE(
        collapsed(pages_of(*text).front()).find("at load 10 kN, \"hold\", upper height, pair 0/180 inverted"),
        std::string::npos);
    // The inverted captures' position in the captures table.
    EXPECT_TRUE(line_holds(*text, {"6", "2026-12-15", "10", "kN,", "inverted", "500", "A"}));
}

// The counterpart of the test above: the heading it looks for must be absent when the probe wasn't
// inverted.
TEST_F(ReportPdf, UprightRunHasNoInvertedSection) {
    const auto text = written_text(sample::report());
    SKIP_WITHOUT_PDFTOTEXT(text);
    EXPECT_EQ(collapsed(*text).find("Probe inverted"), std::string::npos);
}

TEST_F(ReportPdf, UncertaintiesInTheCapturesAndMachineBendingTables) {
    const RunReport report = sample::report();
    const auto text = written_text(report);
    SKIP_WITHOUT_PDFTOTEXT(text);
    for (const Capture& c : report.captures) {
        // Estimates are looked up by the capture's number and not by its position; at() throws
        // when a capture has none, which fails the test.
        const CaptureEstimate& e = report.estimates.at(c.number);
        for (const auto& [plane, figures, estimate] : {std::tuple{"A", c.a, e.a}, std::tuple{"B", c.b, e.b}})
            EXPECT_TRUE(line_holds(*text, {plane, strain(figures.result.eps_ax),
                                           percent(figures.measures.vector_percent),
                                           percent(plane_uncertainty(estimate).percent), figures.class_name}))
                << "capture " << c.number << " plane " << plane;
    }
    for (std::size_t i = 0; i < report.separations.size(); ++i) {
        const Separation& s = report.separations[i];
        // A pair that lacks a capture has no figures; its row is checked in
        // MissingPairSaysWhatIsMissing.
        if (!s.missing.empty())
            continue;
        // The uncertainty is expected after the percent bending and before the class. Swapped
        // columns would fail, as the cells must come in this order.
        EXPECT_TRUE(line_holds(
            *text, {s.plane, pair_name(s.pair), strain(s.axial_mean), strain(s.machine.mag),
                    angle(s.machine.phi_deg), percent(s.machine.percent),
                    percent(report.separation_uncertainties[i].expanded_vector_percent), s.machine_class}))
            << s.load << " " << s.plane;
    }
    const std::string all = collapsed(*text);
    EXPECT_NE(all.find("frames at a high data rate are not independent"), std::string::npos);
    EXPECT_NE(all.find("The machine bending decides the verdict. The capture classes include the probe's own "
                       "bending"),
              std::string::npos);
}

TEST_F(ReportPdf, PlanMatrixShowsWhatIsCapturedAndWhatIsMissing) {
    const auto text = written_text(sample::incomplete_report());
    SKIP_WITHOUT_PDFTOTEXT(text);
    EXPECT_TRUE(
        line_holds(*text, {"Load", "0\u00B0", "90\u00B0", "180\u00B0", "270\u00B0", "Load complete"}));
    // The number in brackets is the capture's, so the matrix can be followed back to the captures
    // table: 5 kN has captures 1 and 2, at 0° and 180°.
    EXPECT_TRUE(line_holds(*text, {"5 kN", "captured (1)", "missing", "captured (2)", "missing", "no"}));
    // The columns go by orientation and not by capture number, which is why capture 5, taken at
    // 90°, stands before capture 4 at 180°.
    EXPECT_TRUE(line_holds(*text, {"captured (3)", "captured (5)", "captured (4)", "missing"}));
    EXPECT_NE(collapsed(*text).find("Incomplete: 5 kN: no 90\u00B0 and no 270\u00B0 capture;"),
              std::string::npos);
}

// The non-empty lines of a page, without its footer.
std::vector<std::string> body_lines(const std::string& page) {
    // The lines are returned collapsed, so that a heading can be compared with == whatever its
    // indentation.
    std::vector<std::string> lines;
    for (const std::string& line : lines_of(page))
        if (!collapsed(line).empty())
            lines.push_back(collapsed(line));
    // The comma tells the footer from the title on page 1, which begins with the same words.
    // Without this step the footer would be the last line of its page, and a heading left above it
    // would go unnoticed.
    if (!lines.empty() && lines.back().rfind("Alignment verification report, ", 0) == 0)
        lines.pop_back();
    return lines;
}

TEST_F(ReportPdf, NoHeadingStandsAtAPagesFootApartFromItsText) {
    const std::vector<std::string> headings = {"Zero",
                                               "Class tables",
                                               "Run plan",
                                               "Captures",
                                               "Verdict",
                                               "Machine and probe bending",
                                               "How the uncertainty is counted"};
    // More and more rows of machine bending push the verdict down, line by line, until it has been at
    // a page's foot and gone on to the next page with its text.
    RunReport report = sample::report();
    // Ends the loop once the case has occurred, and shows afterwards whether it ever did.
    bool verdict_moved = false;
    for (int rows = 0; rows < 70 && !verdict_moved; ++rows) {
        // Rows pile up from round to round, and round 0 tries the sample as it is. Appending a
        // vector's own element is allowed: push_back copes with the reallocation.
        if (rows > 0)
            report.separations.push_back(report.separations.front());
        const auto text = written_text(report, QImage());
        SKIP_WITHOUT_PDFTOTEXT(text);
        for (const std::string& page : pages_of(*text)) {
            const auto lines = body_lines(page);
            if (lines.empty())
                continue;
            for (const std::string& heading : headings)
                EXPECT_NE(lines.back(), heading)
                    << "with " << rows << " rows more, a page ends with a heading";
            // The heading opens a page, so its text must have come along as the next line. Had the
            // heading stayed behind, that page would begin with "Against the criterion" and the
            // check above would have found the heading at the foot.
            if (lines.front() == "Verdict") {
                verdict_moved = true;
                ASSERT_GE(lines.size(), 2u);
                EXPECT_EQ(lines[1].rfind("Against the criterion", 0), 0u) << lines[1];
            }
        }
    }
    // Without this the test would pass even if 69 more rows were too few to push the verdict over
    // a page's end.
    EXPECT_TRUE(verdict_moved) << "the verdict never began a page: the case was not tried";
}

TEST(ReportPdfFailure, ParentIsARegularFile) {
    TempDir dir;
    // A regular file takes the place of the directory, so nothing can be created below it.
    dir.write("not_a_directory", "x");
    const fs::path path = dir.path() / "not_a_directory" / "report.pdf";
    // The failure has to arrive as a return value: an exception would fail the test too.
    EXPECT_FALSE(write_report_pdf(path, sample::report(), window_picture()));
    EXPECT_EQ(file_bytes(dir.path() / "not_a_directory"), "x");
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir.path()))
        ++entries;
    // Counts the directory's direct entries, so a partly written file left next to the regular one
    // would show.
    EXPECT_EQ(entries, 1u) << "nothing beside the regular file";
}

TEST(ReportPdfFailure, DirectoryDoesNotExist) {
    TempDir dir;
    const fs::path path = dir.path() / "not_there" / "report.pdf";
    EXPECT_FALSE(write_report_pdf(path, sample::report(), window_picture()));
    // A missing directory is reported and not created on the caller's behalf.
    EXPECT_FALSE(fs::exists(dir.path() / "not_there"));
    EXPECT_TRUE(fs::is_empty(dir.path()));
}

TEST(ReportPdfFailure, ADirectoryInTheWayLeavesItAsItWas) {
    TempDir dir;
    // The directory is empty on purpose: std::filesystem::remove deletes an empty directory as
    // readily as a file, so clearing the way for the report could make it vanish. The checks below
    // ask for it to be still there and still empty.
    fs::create_directory(dir.path() / "report.pdf");
    EXPECT_FALSE(write_report_pdf(dir.path() / "report.pdf", sample::report(), window_picture()));
    EXPECT_TRUE(fs::is_directory(dir.path() / "report.pdf"));
    EXPECT_TRUE(fs::is_empty(dir.path() / "report.pdf"));
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir.path()))
        ++entries;
    EXPECT_EQ(entries, 1u) << "no temporary file left beside it";
}
