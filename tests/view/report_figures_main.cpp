// A verification run on the simulated amplifier in the real window and dialog, in real time, for the
// documentation's pictures of the report's figures: a zero at no load, then captures at three loads,
// upright and inverted, each at 0° and 180°; the report is saved, and the pages that hold its two
// figures are rendered with poppler's pdftoppm as <docs>/report_bending_figure.png and
// <docs>/report_polar_figure.png.
// Usage: report_figures <docs directory>
#include "bending_view.h"
#include "bending_view_probe.h"
#include "docs_sim_run.h"
#include "docs_tool.h"
#include "modal_boxes.h"
#include "sim_library.h"
#include "test_settings.h"
#include "verification_dialog_probe.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <iostream>
#include <stdexcept>

namespace {
constexpr int PORT = 3;

// Runs a program to its end and returns what it wrote to standard output. A program that can't
// start, takes longer than 60 s or exits with a code other than 0 throws, which ends the whole run
// through the catch in main.
QString output_of(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        throw std::runtime_error(program.toStdString() + " failed");
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The number (from 1) of the first page whose text holds `words`.
int page_with(const QString& pdf, const QString& words) {
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    // The final "-" sends the text to standard output instead of a file. pdftotext ends each page
    // with a form feed, so piece i of the split is page i + 1.
    const QStringList pages =
        output_of(tool, {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")})
            .split(u'\f');
    for (int i = 0; i < pages.size(); ++i) {
        // simplified() turns line breaks and runs of spaces into single spaces, so a caption that
        // wraps in the PDF is still found. `words` must itself be single-spaced.
        if (pages[i].simplified().contains(words))
            return i + 1;
    }
    throw std::runtime_error("no page holds " + words.toStdString());
}

void render_page(const QString& pdf, int page, const QString& png) {
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    // pdftoppm appends ".png" itself, and -singlefile keeps it from adding a page number:
    // "a/b.png" goes in as "a/b" and comes out as "a/b.png". `png` must therefore end in a
    // four-character extension.
    const QString prefix = png.chopped(4);
    output_of(tool, {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("110"),
                     QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"), QString::number(page),
                     QStringLiteral("-singlefile"), pdf, prefix});
}
} // namespace

int main(int argc, char** argv) {
    const std::optional<QString> docs = docs_tool_start(argc, argv, "report_figures <docs directory>");
    if (!docs)
        return 2;
    QApplication app(argc, argv);
    // Declared outside the try block, so the directory is removed only after the view and the
    // simulator are gone.
    const QTemporaryDir scratch;
    try {
        enter_scratch_directory(scratch);
        // Declared before the view, which works through this library's api, and so destroyed after
        // it.
        SimLibrary sim = SimLibrary::load(SIM_LIBRARY_FILE);
        start_simulator(sim, PORT);
        const Gsv86Api& api = sim.api();
        Settings settings = docs_run_settings(PORT);
        BendingView view(settings, api);
        BendingViewProbe v(view);
        view.describe_run({"docs", "alignment_config.yaml", PORT, 100.0});
        view.resize(960, 520);
        view.show();
        // Must come before the dialog probe, which dereferences v.verification.
        v._open_verification_dialog();
        VerificationDialogProbe d(*v.verification);
        const RunSession& session = *v.run_session_;
        d.machine->setText(QStringLiteral("Frame 7 (simulated)"));
        d.probe_serial->setText(QStringLiteral("AP-1234"));
        d.calibration_due->setText(QStringLiteral("2027-06-30"));
        d.plan->setCurrentIndex(3);
        d.capture_time->setValue(1.0);
        // Taken before the first hold_load().
        d.zero_button->click();
        wait_until_idle(session);
        // `end` serves both as the simulator's inverted flag and as the index in the dialog's
        // list, so the two stay in step.
        for (const int end : {0, 1}) {
            sim.set_inverted(end);
            d.probe_end->setCurrentIndex(end);
            for (const int orientation : {0, 180}) {
                sim.set_orientation(orientation);
                // The list index counts steps of 90°: 0 gives 0 and 180 gives 2.
                d.orientation->setCurrentIndex(orientation / 90);
                for (const double load : {1200.0, 1800.0, 2400.0}) {
                    sim.hold_load(load);
                    run_events_for(500);
                    d.load->setText(QString::number(load) + QStringLiteral(" µε"));
                    d.capture_button->click();
                    // Without this wait the next pass would change the simulated load or position
                    // while the capture is still running.
                    wait_until_idle(session);
                }
            }
        }
        std::cout << session.run().captures().size() << " captures\n";
        // Must exist before the click, so that the box reporting the save is recorded.
        ModalBoxes boxes;
        d.report_button->click();
        if (!run_events_until([&] { return !boxes.seen.empty(); }, 15000) || boxes.seen[0].title != "Saved")
            throw std::runtime_error("the report was not saved");
        // The path is the second line of the box's text; value(1) gives an empty string if there
        // is none.
        const QString pdf = boxes.seen[0].text.split(u'\n').value(1);
        render_page(pdf, page_with(pdf, QStringLiteral("Machine bending (vector magnitude")),
                    *docs + QStringLiteral("/report_bending_figure.png"));
        render_page(pdf, page_with(pdf, QStringLiteral("The machine's bending vectors at each load")),
                    *docs + QStringLiteral("/report_polar_figure.png"));
        std::cout << "saved the figures' pages from " << pdf.toStdString() << "\n";
        return 0;
    } catch (const std::exception& e) {
        std::cerr << e.what() << "\n";
        return 1;
    }
}
