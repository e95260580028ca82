// A whole verification run on the simulated amplifier, loaded as the program loads the vendor's
// library: zero at no load, then captures at two loads with the probe at 0° and turned to 180°, and
// the report. The captured figures and the report's machine and probe bending must be what the
// simulated probe's model says, within its noise.
#include "amplifier_control.h"
#include "bending_view.h"
#include "bending_view_probe.h"
#include "csv_reader.h"
#include "event_loop.h"
#include "file_bytes.h"
#include "key_presses.h"
#include "modal_boxes.h"
#include "number_format.h"
#include "pdf_reading.h"
#include "probe_model.h"
#include "sim_library.h"
#include "temp_dir.h"
#include "test_settings.h"
#include "verification_dialog_probe.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QKeyEvent>
#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>

#ifndef SIM_LIBRARY_FILE
#error "SIM_LIBRARY_FILE must name the simulated amplifier library"
#endif

namespace {
// Two loads, both at least 1000 so that percent bending is judged.
constexpr std::array<double, 2> LOADS{1200.0, 2400.0};
// Each gauge's noise has sigma 2; averaged over a second at 50 Hz, a mean's spread is about 0.3, and a
// bending component's (half a difference of two means, less the zero's) about the same. Six of them.
constexpr double TOLERANCE = 1.8;

class VerificationOnTheSimulator : public ::testing::Test {
protected:
    void SetUp() override {
        previous_dir_ = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(QString::fromStdU16String(work_.path().u16string())));
        sim_.reset();
        ASSERT_EQ(sim_.hold_load(0.0), 0);
        settings_.REFRESH_MS = 50;
        settings_.MULT_FRAMES = 20;
        settings_.HISTORY.folder = (work_.path() / "history").string();
        std::filesystem::create_directories(work_.path() / "history"); // a configured folder is made by hand
        std::ostringstream console;
        init_device(sim_.api(), settings_.COM_PORT, 50.0, console);
    }
    void TearDown() override {
        (void)sim_.api().GSV86release(settings_.COM_PORT);
        sim_.reset();
        QDir::setCurrent(previous_dir_);
    }

    // Lets the frames of a changed load or orientation reach the display, then averages.
    static void average(VerificationDialogProbe& d, QPushButton* button) {
        run_events_for(500);
        button->click();
        ASSERT_TRUE(d.averaging());
        ASSERT_TRUE(run_events_until([&] { return !d.averaging(); }, 15000));
        // Taken, not refused.
        static const QRegularExpression taken(
            QStringLiteral(R"(^(Zeroed|Capture \d+ taken) from \d+ frames\.$)"));
        EXPECT_TRUE(taken.match(d.message->text()).hasMatch()) << d.message->text().toStdString();
        EXPECT_EQ(d.message->palette().color(d.message->foregroundRole()),
                  d.dialog.palette().color(QPalette::WindowText))
            << "the message is not in the dialog's usual text colour";
    }

    SimLibrary sim_ = SimLibrary::load(SIM_LIBRARY_FILE);
    Settings settings_ = test_settings();

private:
    TempDir work_;
    QString previous_dir_;
};

void expect_near(const BendingResult& r, const probe_model::Bending& expected, const char* what) {
    EXPECT_NEAR(r.eps_bx, expected.x, TOLERANCE) << what;
    EXPECT_NEAR(r.eps_by, expected.y, TOLERANCE) << what;
}

TEST_F(VerificationOnTheSimulator, ZeroCapturesAtTwoLoadsAndTheReportTellMachineFromProbe) {
    BendingView view(settings_, sim_.api());
    BendingViewProbe v(view);
    view.describe_run({"0.1", "/etc/alignment_config.yaml", settings_.COM_PORT, 50.0});
    v._open_verification_dialog();
    VerificationDialogProbe d(*v.verification);
    d.capture_time->setValue(1.0);

    // Unzeroed, the display shows the bonding offsets as strain and bending.
    run_events_for(300);
    EXPECT_GT(v._compute_sections(v._read_values()).first.eps_b_mag, 30.0);

    average(d, d.zero_button);
    ASSERT_TRUE(d.run.zero().has_value());
    EXPECT_GE(d.run.zero()->frames, 30);
    EXPECT_NEAR(d.run.zero()->offsets.at(1), probe_model::PLANE_A.offsets[0], TOLERANCE);
    EXPECT_NEAR(d.run.zero()->offsets.at(8), probe_model::PLANE_B.offsets[3], TOLERANCE);
    // Zeroed at no load, the display shows no strain and hardly any bending.
    const auto [a_zeroed, b_zeroed] = v._compute_sections(v._read_values());
    EXPECT_NEAR(a_zeroed.eps_ax, 0.0, 3.0);
    EXPECT_LT(b_zeroed.eps_b_mag, 6.0);

    for (const int orientation : {0, 180}) {
        ASSERT_EQ(sim_.set_orientation(orientation), 0);
        d.orientation->setCurrentIndex(orientation / 90);
        for (const double load : LOADS) {
            ASSERT_EQ(sim_.hold_load(load), 0);
            d.load->setText(QString::number(load));
            average(d, d.capture_button);
        }
    }

    ASSERT_EQ(d.run.captures().size(), 4U);
    for (const Capture& capture : d.run.captures()) {
        const double load = std::stod(capture.label.load);
        const int orientation = capture.label.orientation_deg;
        EXPECT_NEAR(capture.a.result.eps_ax, load, TOLERANCE);
        EXPECT_NEAR(capture.b.result.eps_ax, load, TOLERANCE);
        EXPECT_GE(capture.frames, 30);
        for (const auto& [channel, average] : capture.channels)
            EXPECT_NEAR(average.std_dev, probe_model::GAUGE_NOISE_SIGMA, 1.0) << "channel " << channel;
        expect_near(capture.a.result, probe_model::plane_bending(probe_model::PLANE_A, load, orientation),
                    "A");
        expect_near(capture.b.result, probe_model::plane_bending(probe_model::PLANE_B, load, orientation),
                    "B");
    }

    // Save report: the CSV holds, per load and plane, the frame's bending as the machine's and the
    // probe's own apart from it.
    ModalBoxes boxes;
    d.report_button->click();
    ASSERT_EQ(boxes.seen.size(), 1U);
    EXPECT_EQ(boxes.seen[0].title, "Saved");
    ASSERT_TRUE(boxes.seen[0].text.startsWith("Report saved:\n")) << boxes.seen[0].text.toStdString();
    const QStringList lines = boxes.seen[0].text.split(u'\n');
    const QStringList files = lines.mid(1, 3);
    ASSERT_EQ(files.size(), 3);
    // The history keeps them, with the run's record and their manifest, in the machine's folder.
    ASSERT_EQ(lines.size(), 7) << boxes.seen[0].text.toStdString();
    EXPECT_EQ(lines[5], "The history keeps them in:");
    const std::filesystem::path kept = lines[6].toStdU16String();
    EXPECT_EQ(kept.parent_path(), std::filesystem::path(settings_.HISTORY.folder));
    std::size_t kept_files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(kept))
        kept_files += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(kept_files, 5U); // PDF, CSV, workbook, record, manifest
    EXPECT_TRUE(files[0].endsWith(".pdf"));
    EXPECT_TRUE(std::filesystem::exists(files[0].toStdU16String()));
    EXPECT_TRUE(files[2].endsWith(".xlsx"));
    EXPECT_TRUE(std::filesystem::exists(files[2].toStdU16String()));
    const std::vector<CsvRow> rows = read_csv(file_bytes(files[1].toStdU16String()));
    ASSERT_EQ(rows.size(), 5U); // header, two loads times two planes
    const CsvRow& header = rows[0];
    const auto cell = [&](const CsvRow& row, const std::string& column) {
        const auto at = std::find(header.begin(), header.end(), column);
        return at == header.end() ? std::string("(no column)")
                                  : row[static_cast<std::size_t>(at - header.begin())];
    };
    for (std::size_t r = 1; r < rows.size(); ++r) {
        const CsvRow& row = rows[r];
        const double load = std::stod(cell(row, "load"));
        const probe_model::Plane& plane =
            cell(row, "plane") == "A" ? probe_model::PLANE_A : probe_model::PLANE_B;
        EXPECT_EQ(cell(row, "pair"), "0/180");
        EXPECT_NEAR(std::stod(cell(row, "axial_mean")), load, TOLERANCE);
        const probe_model::Bending frame = probe_model::frame_bending(plane, load, 0);
        const probe_model::Bending probe = probe_model::probe_bending(plane, load);
        EXPECT_NEAR(std::stod(cell(row, "machine_mag")), std::hypot(frame.x, frame.y), TOLERANCE) << r;
        EXPECT_NEAR(std::stod(cell(row, "machine_phi_deg")), plane.frame_deg, 2.0) << r;
        EXPECT_NEAR(std::stod(cell(row, "machine_percent")), 100.0 * plane.frame_gain, 0.2) << r;
        EXPECT_NEAR(std::stod(cell(row, "specimen_mag")), std::hypot(probe.x, probe.y), TOLERANCE) << r;
        EXPECT_NEAR(std::stod(cell(row, "specimen_percent")), 100.0 * plane.probe_gain, 0.3) << r;
    }

    // The PDF, read as a viewer reads it, shows the same machine bending and the verdict.
    const std::optional<QString> pdftotext = pdf_reading::tool(QStringLiteral("pdftotext"));
    if (pdftotext) {
        const std::optional<std::string> text =
            pdf_reading::layout_text(*pdftotext, files[0].toStdU16String());
        ASSERT_TRUE(text.has_value());
        const std::string all = pdf_reading::collapsed(*text);
        for (std::size_t r = 1; r < rows.size(); ++r)
            EXPECT_NE(all.find(format_g6(std::stod(cell(rows[r], "machine_mag")))), std::string::npos) << r;
        EXPECT_NE(all.find("Worst class of the machine bending: "), std::string::npos);
    }
    EXPECT_EQ(v.groupA->title(), "Plane A (zeroed)");
    EXPECT_TRUE(v.timer->isActive());
}

// Text typed into the widget with the keyboard focus, as a keyboard types it.
void type_text(const QString& text) {
    for (const QChar c : text) {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(focus, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(focus, &release);
    }
}

// Chooses item `index` of the combo box that the mnemonic `key` reaches, by the arrow keys.
void choose(QWidget* dialog, Qt::Key key, int index) {
    press_key_sequence(dialog, QKeySequence(Qt::ALT | key));
    auto* box = qobject_cast<QComboBox*>(QApplication::focusWidget());
    ASSERT_NE(box, nullptr) << QKeySequence(key).toString().toStdString();
    while (box->currentIndex() > index)
        press_key_sequence(box, QKeySequence(Qt::Key_Up));
    while (box->currentIndex() < index)
        press_key_sequence(box, QKeySequence(Qt::Key_Down));
}

// Replaces the text of the field that the mnemonic `key` reaches.
void fill_in(QWidget* dialog, Qt::Key key, const QString& text) {
    press_key_sequence(dialog, QKeySequence(Qt::ALT | key));
    QWidget* field = QApplication::focusWidget();
    ASSERT_NE(field, nullptr) << QKeySequence(key).toString().toStdString();
    press_key_sequence(field, QKeySequence(QKeySequence::SelectAll));
    type_text(text);
}

// Page 1 of the report the dialog saves now, as pdftotext reads it; nothing without pdftotext.
std::optional<std::string> saved_page_one(VerificationDialogProbe& d) {
    ModalBoxes boxes;
    // A button's mnemonic clicks it the way a click looks: a moment later.
    press_key_sequence(&d.dialog, QKeySequence(Qt::ALT | Qt::Key_R));
    EXPECT_TRUE(run_events_until([&] { return !boxes.seen.empty(); }, 15000));
    EXPECT_EQ(boxes.seen.size(), 1U);
    // The box had the focus: the keys go to the dialog again.
    EXPECT_TRUE(activate_window(&d.dialog));
    if (boxes.seen.size() != 1U || boxes.seen[0].title != "Saved")
        return std::nullopt;
    const QString pdf = boxes.seen[0].text.split(u'\n').value(1);
    const std::optional<QString> pdftotext = pdf_reading::tool(QStringLiteral("pdftotext"));
    if (!pdftotext)
        return std::nullopt;
    const std::optional<std::string> text = pdf_reading::layout_text(*pdftotext, pdf.toStdU16String());
    if (!text)
        return std::nullopt;
    return pdf_reading::collapsed(text->substr(0, text->find('\f')));
}

// The plan an aerospace audit asks for, upright and inverted at 0° and 180°, run by keyboard alone on
// the simulator, whose frame bends 3.5 % and 5.0 %: page 1 of the report says "incomplete" while a
// capture is missing, then "PASS" against 10 % and "FAIL" against a 2 % criterion.
TEST_F(VerificationOnTheSimulator, UprightAndInvertedPlanByKeyboardGivesTheVerdictOnPageOne) {
    settings_.ACCEPTANCE_CRITERIA.push_back(
        {"Alignment check, 2 %", 2.0, 1000.0, BendingMeasure::vector_magnitude});
    BendingView view(settings_, sim_.api());
    BendingViewProbe v(view);
    view.describe_run({"0.1", "/etc/alignment_config.yaml", settings_.COM_PORT, 50.0});
    v._open_verification_dialog();
    VerificationDialogProbe d(*v.verification);
    QWidget* dialog = &d.dialog;
    ASSERT_TRUE(activate_window(dialog));

    fill_in(dialog, Qt::Key_M, QStringLiteral("Frame 7"));
    fill_in(dialog, Qt::Key_A, QStringLiteral("AP-1234"));
    fill_in(dialog, Qt::Key_U, QStringLiteral("2027-06-30"));
    choose(dialog, Qt::Key_N, 3);
    EXPECT_EQ(d.plan->currentText(), "Upright and inverted, each at 0° and 180°");
    fill_in(dialog, Qt::Key_T, QStringLiteral("1"));
    EXPECT_DOUBLE_EQ(d.capture_time->value(), 1.0);

    const auto press_and_wait = [&](Qt::Key key) {
        run_events_for(500);
        press_key_sequence(dialog, QKeySequence(Qt::ALT | key));
        ASSERT_TRUE(run_events_until([&] { return d.averaging(); },
                                     5000)); // the mnemonic's click comes a moment later
        ASSERT_TRUE(run_events_until([&] { return !d.averaging(); }, 15000));
        EXPECT_FALSE(d.message->text().contains("refused")) << d.message->text().toStdString();
    };
    press_and_wait(Qt::Key_Z);

    std::optional<std::string> incomplete;
    for (const int end : {0, 1}) {
        ASSERT_EQ(sim_.set_inverted(end), 0);
        choose(dialog, Qt::Key_E, end);
        for (const int orientation : {0, 180}) {
            ASSERT_EQ(sim_.set_orientation(orientation), 0);
            choose(dialog, Qt::Key_O, orientation / 90);
            for (const double load : LOADS) {
                if (end == 1 && orientation == 180 && load == LOADS.back())
                    incomplete = saved_page_one(d); // one capture short of the plan
                ASSERT_EQ(sim_.hold_load(load), 0);
                fill_in(dialog, Qt::Key_L, QString::number(load));
                press_and_wait(Qt::Key_C);
            }
        }
    }
    ASSERT_EQ(d.run.captures().size(), 8U);
    EXPECT_EQ(d.plan_status->text(), "Plan complete.");

    const std::optional<std::string> pass = saved_page_one(d);
    choose(dialog, Qt::Key_I, 3);
    const std::optional<std::string> fail = saved_page_one(d);
    if (!incomplete || !pass || !fail)
        GTEST_SKIP() << "pdftotext is not available; the report's text can't be read";
    EXPECT_NE(incomplete->find("incomplete"), std::string::npos) << *incomplete;
    EXPECT_NE(incomplete->find("no inverted 180° capture"), std::string::npos) << *incomplete;
    EXPECT_NE(pass->find("PASS"), std::string::npos) << *pass;
    EXPECT_EQ(pass->find("FAIL"), std::string::npos) << *pass;
    EXPECT_NE(pass->find("Static tests, ductile metals"), std::string::npos) << *pass;
    EXPECT_NE(pass->find("\u00B1"), std::string::npos) << "the worst bending with its uncertainty: " << *pass;
    EXPECT_NE(pass->find("AP-1234"), std::string::npos) << *pass;
    EXPECT_NE(fail->find("FAIL"), std::string::npos) << *fail;
    EXPECT_NE(fail->find("Alignment check, 2 %"), std::string::npos) << *fail;
}
} // namespace
