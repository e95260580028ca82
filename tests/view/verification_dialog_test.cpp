// The verification dialog on its own: what is its own (keys, texts, what is enabled, the table and the
// boxes). Frames are handed to it as the window hands them on. What the run does with them is the
// run's, tested without a window (tests/run/verification_run_test.cpp).
#include "csv_reader.h"
#include "event_loop.h"
#include "key_presses.h"
#include "modal_boxes.h"
#include "temp_dir.h"
#include "test_settings.h"
#include "verification_dialog_probe.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileDialog>

#include <cmath>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {
// Bonding offsets of the eight gauges, as a probe at no load delivers them.
const ChannelMap OFFSETS{{1, 120}, {2, -85}, {3, 40}, {4, -150}, {5, -60}, {6, 210}, {7, -175}, {8, 95}};

// Channels of b are added to a copy of a, so neither argument changes. With OFFSETS and LOADED,
// channel 1 becomes 120 + 2100 = 2220: the raw value an amplifier would deliver under load, from
// which the zero has to be taken off again.
ChannelMap plus(const ChannelMap& a, const ChannelMap& b) {
    ChannelMap sum = a;
    for (const auto& [channel, value] : b)
        sum[channel] += value;
    return sum;
}

// Plane A 2100/2100/1900/1900 (axial 2000, bending 141.421 at 45°, 7.07 %: "Class 10"); plane B 520 and
// three times 500 (axial 505, bending 10 at 0°: "Class 3" on the small-strain table).
const ChannelMap LOADED{{1, 2100}, {2, 2100}, {3, 1900}, {4, 1900}, {5, 520}, {6, 500}, {7, 500}, {8, 500}};

// A record read back as a spreadsheet would: its header, and each line as column name -> cell.
struct RecordRead {
    CsvRow header;
    std::vector<std::map<std::string, std::string>> lines;
};

// Binary mode keeps the line ends as they are on disk, since read_csv is told to expect CRLF and a
// text-mode stream may translate them. A file that is missing or empty gives a RecordRead without
// header or lines, not a failure, so callers check the number of lines themselves.
RecordRead read_record(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::vector<CsvRow> rows = read_csv(text.str(), CsvLineEnds::crlf);
    RecordRead read;
    // front() on an empty vector is undefined, so this return has to come first.
    if (rows.empty())
        return read;
    read.header = rows.front();
    for (std::size_t r = 1; r < rows.size(); ++r) {
        // EXPECT, not ASSERT: the fatal form returns without a value and doesn't compile in a
        // function that returns one. The loop below therefore stops at the shorter of line and
        // header, so a ragged line is reported without being read out of bounds.
        EXPECT_EQ(rows[r].size(), read.header.size()) << "line " << r;
        std::map<std::string, std::string> line;
        for (std::size_t c = 0; c < rows[r].size() && c < read.header.size(); ++c)
            line[read.header[c]] = rows[r][c];
        read.lines.push_back(line);
    }
    return read;
}

class VerificationDialogTest : public ::testing::Test {
protected:
    // The order of these members matters: the session takes the directory's path, the dialog the
    // session and the probe the dialog. They are destroyed in reverse, so the dialog goes before
    // the session it refers to.
    TempDir work;
    RunSession session{test_settings(), work.path()};
    VerificationDialog dialog{session, nullptr};
    VerificationDialogProbe d{dialog};

    // 0.2 s is the smallest value the field accepts, which keeps each averaging in these tests
    // short.
    void SetUp() override { d.capture_time->setValue(0.2); }

    // Clicks `button` and hands the dialog `frame` (none: nothing arrives) as the display would, until the
    // averaging has ended.
    void average(QPushButton* button, const std::optional<ChannelMap>& frame) {
        button->click();
        ASSERT_TRUE(d.averaging());
        // The condition is also the source of frames: each time it is evaluated it hands over one
        // more, then asks whether the averaging is over. A failed ASSERT here leaves this helper
        // but not the test that called it.
        ASSERT_TRUE(run_events_until([&] {
            if (frame)
                session.frame_read(*frame);
            return !d.averaging();
        }));
    }

    // Every zero the dialog tells the window from now on.
    [[nodiscard]] const std::vector<ChannelMap>& zeros_told() {
        // The reference returned is to a member that the connection goes on filling, so a test
        // asks for it before the action and reads it afterwards. Call it once per test: a second
        // call empties the list but leaves the first connection in place, and each zero would then
        // be noted twice.
        told_.clear();
        QObject::connect(&session, &RunSession::zero_changed, &dialog,
                         [this](const ChannelMap& zero) { told_.push_back(zero); });
        return told_;
    }

    // Opens the record at `path` by the dialog's Open run file, the path typed into its file dialog: at
    // once, or one character after the other, as a user types it (the dialog then selects each folder
    // that the part typed so far names).
    void open_run_file(const std::filesystem::path& path, bool typed_by_character = false) {
        ModalBoxes boxes([&](QWidget* modal) {
            auto* files = qobject_cast<QFileDialog*>(modal);
            ASSERT_NE(files, nullptr) << "a file dialog";
            auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(name, nullptr);
            const QString text = QString::fromStdU16String(path.u16string());
            for (qsizetype n = typed_by_character ? 1 : text.size(); n <= text.size(); ++n) {
                name->setText(text.left(n));
                run_pending_events();
            }
            static_cast<QDialog*>(files)->accept(); // QFileDialog::accept, as Return in the field
        });
        ASSERT_TRUE(d.open_button->isEnabled());
        d.open_button->click();
        ASSERT_EQ(boxes.seen.size(), 1U);
    }

private:
    std::vector<ChannelMap> told_;
};

// A record of an earlier start: a zero and two captures, at 0° and 180°.
std::filesystem::path earlier_record(const std::filesystem::path& directory) {
    VerificationRun run(test_settings(), directory);
    long long ms = 0;
    const auto at = [&ms](int second) {
        return RunClock{ms += 1000, "2026-12-16T10:00:0" + std::to_string(second)};
    };
    (void)run.start_zero(at(1), 500);
    for (int i = 0; i < 5; ++i)
        run.frame_read(plus(OFFSETS, {{1, 0.5 * i}}));
    (void)run.finish_if_due(at(2));
    for (const int second : {3, 5}) {
        (void)run.start_capture({"10 kN", second == 3 ? 0 : 180}, at(second), 500);
        for (int i = 0; i < 5; ++i)
            run.frame_read(plus(plus(OFFSETS, LOADED), {{2, 0.25 * i}}));
        (void)run.finish_if_due(at(second + 1));
    }
    return run.record().path();
}

std::string bytes_of(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST_F(VerificationDialogTest, ControlsAndTheirMnemonics) {
    EXPECT_EQ(dialog.windowTitle(), "Verification run");
    EXPECT_FALSE(dialog.isModal());
    // A widget is reported as QApplication::focusWidget() only in the active window, so the
    // mnemonics can't be checked before this.
    ASSERT_TRUE(activate_window(&dialog));
    const std::vector<std::pair<Qt::Key, QWidget*>> mnemonics{
        {Qt::Key_M, d.machine},      {Qt::Key_S, d.specimen},        {Qt::Key_P, d.operator_name},
        {Qt::Key_L, d.load},         {Qt::Key_O, d.orientation},     {Qt::Key_T, d.capture_time},
        {Qt::Key_A, d.probe_serial}, {Qt::Key_U, d.calibration_due}, {Qt::Key_N, d.plan},
        {Qt::Key_I, d.criterion},    {Qt::Key_E, d.probe_end},       {Qt::Key_H, d.zero_mode}};
    for (const auto& [key, widget] : mnemonics) {
        // Each key has to move the focus: it starts elsewhere.
        (widget == d.machine ? d.specimen : d.machine)->setFocus();
        press_key_sequence(&dialog, QKeySequence(Qt::ALT | key));
        EXPECT_EQ(QApplication::focusWidget(), widget) << QKeySequence(key).toString().toStdString();
    }
    for (QPushButton* button : {d.zero_button, d.capture_button, d.delete_button})
        EXPECT_TRUE(button->text().contains(u'&')) << button->text().toStdString();
    // The exact text, without an ampersand: this button has no mnemonic.
    EXPECT_EQ(d.clear_zero_button->text(), "Clear zero");

    QStringList orientations;
    for (int i = 0; i < d.orientation->count(); ++i)
        orientations << d.orientation->itemText(i);
    // The order counts as well as the texts, because tests choose an orientation by its index: 2
    // is 180°.
    EXPECT_EQ(orientations, QStringList({"0°", "90°", "180°", "270°"}));
    const auto items = [](const QComboBox* box) {
        QStringList texts;
        for (int i = 0; i < box->count(); ++i)
            texts << box->itemText(i);
        return texts;
    };
    EXPECT_EQ(items(d.plan), QStringList({"Free", "0° and 180°", "0°, 90°, 180°, 270°",
                                          "Upright and inverted, each at 0° and 180°"}));
    EXPECT_EQ(d.plan->currentIndex(), 0);
    EXPECT_EQ(items(d.criterion), QStringList({"Static tests, ductile metals (10.00 %)",
                                               "Static tests, brittle metals and composites (8.00 %)",
                                               "Fatigue tests (5.00 %)"}));
    EXPECT_EQ(items(d.probe_end), QStringList({"Upright", "Inverted"}));
    EXPECT_EQ(items(d.zero_mode), QStringList({"Hanging free from one grip", "Clamped in both grips"}));
    EXPECT_EQ(d.orientation->currentIndex(), 0);
    EXPECT_DOUBLE_EQ(d.capture_time->minimum(), 0.2);
    EXPECT_DOUBLE_EQ(d.capture_time->maximum(), 60.0);
    // SetUp has already changed the fixture's capture time, so the default of 2 s has to be read
    // from a dialog nobody has touched.
    RunSession fresh(test_settings(), work.path());
    EXPECT_DOUBLE_EQ(VerificationDialog(fresh, nullptr).findChild<QDoubleSpinBox*>()->value(), 2.0);
}

TEST_F(VerificationDialogTest, ZeroIsTheMeanAtNoLoadUntilCleared) {
    const std::vector<ChannelMap>& zeros = zeros_told();
    EXPECT_FALSE(d.clear_zero_button->isEnabled());
    average(d.zero_button, OFFSETS);

    ASSERT_TRUE(d.run.zero().has_value());
    // Equality can be exact because each frame was the same: the mean is that frame, however many
    // were averaged.
    EXPECT_EQ(d.run.zero()->offsets, OFFSETS);
    ASSERT_EQ(zeros.size(), 1U);
    EXPECT_EQ(zeros[0], OFFSETS);
    // The zero's time has a T between date and time, where the status line shows a space.
    const QString since = QString::fromStdString(d.run.zero()->taken_at).replace(u'T', u' ');
    EXPECT_EQ(d.status->text(),
              QStringLiteral("Zero in force since %1, from %2 frames.").arg(since).arg(d.run.zero()->frames));
    EXPECT_GT(d.run.zero()->frames, 1);
    EXPECT_EQ(d.message->text(), QStringLiteral("Zeroed from %1 frames.").arg(d.run.zero()->frames));

    ASSERT_TRUE(d.clear_zero_button->isEnabled());
    d.clear_zero_button->click();
    EXPECT_FALSE(d.run.zero().has_value());
    ASSERT_EQ(zeros.size(), 2U);
    // Clearing is told as an empty map, not as eight channels of 0.
    EXPECT_TRUE(zeros[1].empty());
    EXPECT_EQ(d.status->text(), "No zero in force: the values are the amplifier's own.");
    EXPECT_EQ(d.message->text(), "Zero cleared: the amplifier's own values are shown.");
    EXPECT_FALSE(d.clear_zero_button->isEnabled());
}

// A refusal is shown in red, and the zero in force stays on show.
TEST_F(VerificationDialogTest, AZeroCutShortByAFailedReadingIsRefusedInRed) {
    // This first zero succeeds, so that there is a previous state for the refusal to keep.
    average(d.zero_button, OFFSETS);
    const QString status = d.status->text();
    const QColor usual = d.message->palette().color(d.message->foregroundRole());
    // Asked for after the first zero, so an empty list at the end means that the refused one was
    // told to nobody.
    const std::vector<ChannelMap>& zeros = zeros_told();

    d.zero_button->click();
    // One good frame arrives before the failure: a mean already begun must be dropped, not taken
    // from what there is.
    session.frame_read(OFFSETS);
    session.display_stopped("GSV86readMultiple error: port gone");
    EXPECT_FALSE(d.averaging());
    EXPECT_EQ(d.zero_button->text(), "&Zero");
    EXPECT_EQ(d.message->text(), "Zero refused: the reading failed (GSV86readMultiple error: port gone). The "
                                 "previous state is kept.");
    EXPECT_NE(d.message->palette().color(d.message->foregroundRole()), usual);
    EXPECT_EQ(d.status->text(), status);
    EXPECT_TRUE(zeros.empty());
}

TEST_F(VerificationDialogTest, AfterTheDisplayStoppedZeroAndCaptureAreRefused) {
    // The display stops before a button is pressed, so here the click itself is refused and no
    // averaging starts. The reason is quoted whole, with its own full stop, hence the ".)." in the
    // message.
    session.display_stopped("The display is not running.");
    d.capture_button->click();
    EXPECT_FALSE(d.averaging());
    EXPECT_EQ(
        d.message->text(),
        "Capture refused: the display has stopped (The display is not running.). Restart the program to "
        "go on.");
    d.zero_button->click();
    EXPECT_FALSE(d.averaging());
    EXPECT_TRUE(d.message->text().startsWith("Zero refused: the display has stopped"));
}

TEST_F(VerificationDialogTest, CaptureOfZeroedMeansAddsARowAndARecordLine) {
    average(d.zero_button, OFFSETS);
    d.machine->setText("Frame 7, \"left\"");
    d.operator_name->setText("Jürgen");
    d.load->setText("10 kN");
    d.orientation->setCurrentIndex(2);

    d.capture_button->click();
    // While it averages, the button counts down and the others wait.
    EXPECT_TRUE(d.capture_button->text().startsWith(QStringLiteral("Capturing\u2026 ")));
    EXPECT_TRUE(d.capture_button->text().endsWith(" s"));
    EXPECT_FALSE(d.zero_button->isEnabled());
    EXPECT_FALSE(d.clear_zero_button->isEnabled());
    EXPECT_FALSE(d.capture_button->isEnabled());
    // The label is the one set when Capture was pressed.
    d.load->setText("20 kN");
    ASSERT_TRUE(run_events_until([&] {
        session.frame_read(plus(OFFSETS, LOADED));
        return !d.averaging();
    }));
    EXPECT_EQ(d.capture_button->text(), "&Capture");

    ASSERT_EQ(d.rows(), 1);
    QStringList cells;
    for (int column = 0; column < d.columns(); ++column)
        cells << d.cell(0, column);
    const Capture& capture = d.run.captures().front();
    EXPECT_EQ(cells.mid(2, 13),
              QStringList({"10 kN", "180°", QString::number(capture.frames), "2000", "141.421", "45.0",
                           "7.07", "Class 10", "505", "10", "0.0", "1.98", "Class 3"}));
    // The same value every frame: no scatter, so no uncertainty of its own.
    EXPECT_EQ(cells.mid(15), QStringList({"0.00", "0.00"}));
    EXPECT_EQ(d.plan_status->text(), "Plan incomplete: 10 kN: no 0° capture.");
    EXPECT_EQ(cells[0], "1");
    EXPECT_EQ(d.message->text(), QStringLiteral("Capture 1 taken from %1 frames.").arg(capture.frames));
    EXPECT_TRUE(d.tooltip(0, 5).startsWith(QStringLiteral("channel 1: 2100 \u00B1 0")))
        << d.tooltip(0, 5).toStdString();
}

// A file that is no run record: the reader's refusal in red, the file and the run as they were.
TEST_F(VerificationDialogTest, OpenRunFileRefusesWhatIsNoRecordInRedAndChangesNothing) {
    const std::filesystem::path file = work.path() / "alignment_run_20261216_100000.csv";
    std::ofstream(file, std::ios::binary) << "name,value\r\nx,1\r\n";
    average(d.zero_button, OFFSETS);
    const std::filesystem::path own = d.run.record().path();
    open_run_file(file);
    EXPECT_EQ(d.message->text().toStdString(),
              file.string() + ", line 1: not a run record: the header's column 1 is \"name\" where a run "
                              "record's is \"time\".");
    EXPECT_TRUE(d.message->styleSheet().contains("#b00000"));
    EXPECT_EQ(bytes_of(file), "name,value\r\nx,1\r\n");
    EXPECT_TRUE(d.run.zero().has_value());
    EXPECT_EQ(d.run.record().path(), own);
    EXPECT_EQ(d.rows(), 0);
    EXPECT_EQ(dialog.windowTitle(), "Verification run");
}

// A path typed whole into the file dialog opens the record, however the folders on the way are named:
// through folders of one letter the dialog once kept the last one the half-typed path named as its
// choice, emptied the field and opened nothing.
TEST_F(VerificationDialogTest, OpenRunFileOpensATypedPathThroughFoldersOfOneLetter) {
    const std::filesystem::path folder = work.path() / "a" / "b" / "work";
    std::filesystem::create_directories(folder);
    const std::filesystem::path record = earlier_record(folder);
    open_run_file(record, true);
    EXPECT_EQ(d.rows(), 2) << d.message->text().toStdString();
    EXPECT_EQ(d.run.record().path(), record);
}

// One digit changed by hand in a capture's line: the dialog names the line, marks the run read only
// in its title and in red, and refuses Zero and Capture with the reason; the file stays as it is.
TEST_F(VerificationDialogTest, ARecordChangedByHandOpensReadOnly) {
    const std::filesystem::path record = earlier_record(work.path());
    std::string text = bytes_of(record);
    const std::size_t second_capture = text.find(",180,"); // line 6 of the file
    ASSERT_NE(second_capture, std::string::npos);
    const std::size_t digit = text.find_first_of("123456789", second_capture + 5);
    text[digit] = text[digit] == '9' ? '8' : static_cast<char>(text[digit] + 1);
    std::ofstream(record, std::ios::binary | std::ios::trunc) << text;

    open_run_file(record);
    const QString name = QString::fromStdString(record.filename().string());
    EXPECT_TRUE(d.message->text().contains("Read only: " + name + ", line 6 was changed"))
        << d.message->text().toStdString();
    EXPECT_TRUE(d.message->styleSheet().contains("#b00000"));
    EXPECT_EQ(dialog.windowTitle(), "Verification run (read only)");
    ASSERT_EQ(d.rows(), 2);
    EXPECT_EQ(d.status->text(), "Zero in force since 2026-12-16 10:00:02, from 5 frames.");
    d.zero_button->click();
    EXPECT_EQ(d.message->text(),
              "Zero refused: " + name + ", line 6 was changed; the record can be read, not continued.");
    EXPECT_FALSE(d.averaging());
    d.capture_button->click();
    EXPECT_TRUE(d.message->text().startsWith("Capture refused: " + name + ", line 6 was changed"));
    d.plan->setCurrentIndex(3);
    EXPECT_TRUE(d.message->text().startsWith("Plan refused: " + name + ", line 6 was changed"));
    EXPECT_EQ(d.plan->currentIndex(), 0) << "the run's plan stays, and the box shows it";
    EXPECT_EQ(bytes_of(record), text);
}

TEST_F(VerificationDialogTest, DeletedCaptureLeavesTheTable) {
    for (const char* load : {"5 kN", "10 kN", "15 kN"}) {
        d.load->setText(load);
        average(d.capture_button, LOADED);
    }
    EXPECT_FALSE(d.delete_button->isEnabled());
    d.table->selectRow(1);
    ASSERT_TRUE(d.delete_button->isEnabled());
    d.delete_button->click();

    ASSERT_EQ(d.rows(), 2);
    EXPECT_EQ(d.cell(0, 0), "1");
    EXPECT_EQ(d.cell(1, 0), "3"); // numbers stay with their captures
    ASSERT_EQ(d.run.captures().size(), 2U);
    EXPECT_EQ(d.run.captures()[1].label.load, "15 kN");
    EXPECT_EQ(d.message->text(), "Capture 2 deleted; the record keeps it and says so.");
}

// The plan and criterion boxes choose the run's, which the record states by the boxes' texts; another
// dialog on the same run shows what the run holds.
TEST_F(VerificationDialogTest, PlanAndCriterionBoxesChooseTheRunsAndTheRecordNamesThem) {
    d.plan->setCurrentIndex(1);
    d.criterion->setCurrentIndex(2);
    EXPECT_EQ(d.run.plan(), RunPlan::deg_0_180);
    EXPECT_EQ(d.run.criterion(), 2U);
    EXPECT_EQ(d.plan_status->text(), "Plan incomplete: no capture.");
    d.load->setText("10 kN");
    average(d.capture_button, LOADED);
    EXPECT_EQ(d.plan_status->text(), "Plan incomplete: 10 kN: no 180° capture.");
    d.plan->setCurrentIndex(3);

    const RecordRead read = read_record(d.run.record().path());
    ASSERT_EQ(read.lines.size(), 4U);
    EXPECT_EQ(read.lines[0].at("event"), "plan");
    EXPECT_EQ(read.lines[0].at("plan"), d.plan->itemText(1).toStdString());
    EXPECT_EQ(read.lines[1].at("event"), "criterion");
    EXPECT_EQ(read.lines[1].at("criterion"), d.criterion->itemText(2).toStdString());
    EXPECT_EQ(read.lines[2].at("event"), "capture");
    EXPECT_EQ(read.lines[3].at("event"), "plan");
    EXPECT_EQ(read.lines[3].at("plan"), "Upright and inverted, each at 0° and 180°");

    VerificationDialog other(session, nullptr);
    VerificationDialogProbe o(other);
    EXPECT_EQ(o.plan->currentIndex(), 3);
    EXPECT_EQ(o.criterion->currentIndex(), 2);
    EXPECT_EQ(read_record(d.run.record().path()).lines.size(), 4U)
        << "showing the run's choices records nothing";
}

// The table follows the run: a repeated capture at the same load and position adds its spread to the
// earlier row's uncertainty, a row selected stays selected while captures are added, and Delete capture
// removes that row, its partner's uncertainty falling back.
TEST_F(VerificationDialogTest, TheTableFollowsTheRunsCapturesAndTheirUncertainties) {
    EXPECT_EQ(d.columns(), 17);
    QStringList headings;
    for (int column = 0; column < d.columns(); ++column)
        headings << d.heading(column);
    EXPECT_EQ(headings,
              QStringList({"#", "Time", "Load", "Orientation", "Frames", "A axial", "A bending", "A phi [°]",
                           "A %bending", "A class", "B axial", "B bending", "B phi [°]", "B %bending",
                           "B class", "A u(%bending)", "B u(%bending)"}));
    d.load->setText("10 kN");
    average(d.capture_button, LOADED);
    EXPECT_EQ(d.cell(0, 15), "0.00");
    d.table->selectRow(0);

    ChannelMap repeat = LOADED;
    repeat[1] += 40.0; // plane A bends more the second time
    average(d.capture_button, repeat);
    ASSERT_EQ(d.rows(), 2);
    EXPECT_NE(d.cell(0, 15), "0.00") << "the repeat's spread is the first capture's too";
    EXPECT_NE(d.cell(1, 15), "0.00");
    EXPECT_EQ(d.cell(0, 16), "0.00") << "plane B read the same both times";

    ASSERT_TRUE(d.delete_button->isEnabled()) << "the row selected stays selected";
    d.delete_button->click();
    ASSERT_EQ(d.rows(), 1);
    EXPECT_EQ(d.cell(0, 0), "2");
    EXPECT_EQ(d.cell(0, 15), "0.00");
    EXPECT_EQ(d.message->text(), "Capture 1 deleted; the record keeps it and says so.");
}

TEST(VerificationRecord, UnwritableRecordWarnsNamingThePathAndTheNextCaptureWritesBoth) {
    TempDir work;
    const std::filesystem::path missing = work.path() / "not yet";
    RunSession session(test_settings(), missing);
    VerificationDialog dialog(session, nullptr);
    VerificationDialogProbe d(dialog);
    d.capture_time->setValue(0.2);
    const auto capture = [&] {
        d.capture_button->click();
        ASSERT_TRUE(run_events_until([&] {
            session.frame_read(LOADED);
            return !d.averaging();
        }));
    };

    ModalBoxes boxes;
    capture();
    ASSERT_EQ(boxes.seen.size(), 1U);
    EXPECT_EQ(boxes.seen[0].icon, QMessageBox::Warning);
    EXPECT_EQ(boxes.seen[0].title, "Record not written");
    EXPECT_TRUE(boxes.seen[0].text.contains(
        QDir::toNativeSeparators(QString::fromStdU16String(d.run.record().path().u16string()))))
        << boxes.seen[0].text.toStdString();
    EXPECT_EQ(d.rows(), 1);

    std::filesystem::create_directory(missing);
    capture();
    EXPECT_EQ(boxes.seen.size(), 1U);
    EXPECT_EQ(d.rows(), 2);
    const RecordRead read = read_record(d.run.record().path());
    ASSERT_EQ(read.lines.size(), 4U);
    EXPECT_EQ(read.lines[0].at("event"), "plan");
    EXPECT_EQ(read.lines[1].at("event"), "criterion");
    EXPECT_EQ(read.lines[2].at("event"), "capture");
    EXPECT_EQ(read.lines[3].at("event"), "capture");
}
} // namespace
