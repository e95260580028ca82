// The report's alignment adjustment as a reader of the PDF sees it: as found, each move with the
// machine bending after it, as left; nothing of it for a run without an adjustment.

#include "pdf_reading.h"
#include "report_pdf.h"
#include "sample_report.h"
#include "temp_dir.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

// Writes a sample run report as a PDF into a temporary directory, reads its text back through
// pdftotext and looks for the sentences of the alignment adjustment. The text is collapsed to
// single spaces first, so a sentence wrapped over several lines can be found as one string. The
// file itself is checked before pdftotext is looked up, so a system without that program still
// tests the writing; the helper then returns nothing and the test skips.
std::optional<std::string> written_text(const RunReport& report, const TempDir& dir) {
    const std::filesystem::path path = dir.path() / "report.pdf";
    EXPECT_TRUE(write_report_pdf(path, report, QImage()));
    pdf_reading::expect_whole_pdf(path);
    const auto pdftotext = pdf_reading::tool(QStringLiteral("pdftotext"));
    if (!pdftotext)
        return std::nullopt;
    return pdf_reading::collapsed(pdf_reading::layout_text(*pdftotext, path).value_or(std::string()));
}

// The order of the rows carries their meaning: the PDF calls the first one "As found", the last
// one "As left" and the one between them "Move 1".
RunReport adjusted_report() {
    RunReport report = sample::report();
    report.adjustment.machine_bending_basis = "Machine bending: the bending shown less the probe's own from "
                                              "captures 1 (0°) and 2 (180°) at load “10 kN”.";
    report.adjustment.rows = {
        {"2026-12-16T10:00:10", "Baseline", {56.2, 150.0, 3.51}, {80.0, 160.0, 5.0}},
        {"2026-12-16T10:01:10",
         "Trial: concentricity 0.1 mm toward 0°",
         {70.5, 120.0, 4.41},
         {60.25, 170.0, 3.77}},
        {"2026-12-16T10:03:40",
         "As advised: Concentricity: move 0.042 mm toward 75°. Angularity: tilt 0.013° toward 150°.",
         {3.5, 10.0, 0.22},
         {4.25, 200.0, 0.27}},
    };
    return report;
}

TEST(AdjustmentReportPdf, StatesAsFoundEachMoveAndAsLeft) {
    TempDir dir;
    const auto text = written_text(adjusted_report(), dir);
    if (!text)
        GTEST_SKIP() << "pdftotext (Debian's poppler-utils) is not on the PATH";
    const auto holds = [&](const std::string& part) {
        EXPECT_NE(text->find(part), std::string::npos) << part << "\n in: " << *text;
    };
    holds("Alignment adjustment");
    holds("Machine bending: the bending shown less the probe's own from captures 1 (0°) and 2 (180°) at load "
          "“10 kN”.");
    holds(
        "As found: plane A 56.2 toward 150.0° (3.51 %), plane B 80 toward 160.0° (5.00 %). As left: plane A "
        "3.5 toward 10.0° (0.22 %), plane B 4.25 toward 200.0° (0.27 %).");
    // A table row as pdftotext lays it out: the cells' first lines side by side (the time's second
    // line below), each plane's magnitude, direction and percent in columns of their own.
    holds("As found 2026-12-16 Baseline 56.2 150.0 3.51 80 160.0 5.00 10:00:10");
    holds("Move 1 2026-12-16 Trial: concentricity 0.1 mm toward 0° 70.5 120.0 4.41 60.25 170.0 3.77");
    holds("As left 2026-12-16 As advised: Concentricity: move 0.042 mm 3.5 10.0 0.22 4.25 200.0 0.27");
    holds("toward 75°. Angularity: tilt 0.013° toward 150°.");
}

// The sample report is used with its adjustment untouched, so the heading must not appear at all.
TEST(AdjustmentReportPdf, RunWithoutAdjustmentHasNoSuchSection) {
    TempDir dir;
    const auto text = written_text(sample::report(), dir);
    if (!text)
        GTEST_SKIP() << "pdftotext (Debian's poppler-utils) is not on the PATH";
    EXPECT_EQ(text->find("Alignment adjustment"), std::string::npos);
}

} // namespace
