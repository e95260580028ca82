// The verification dialog as part of the window: opening it, the zero reaching the live display, and
// the window's way out, on the scripted amplifier with ticks run by the test.
#include "event_loop.h"
#include "key_presses.h"
#include "modal_boxes.h"
#include "pdf_reading.h"
#include "temp_dir.h"
#include "verification_dialog_probe.h"
#include "view_fixture.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QKeyEvent>
#include <QVBoxLayout>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {
// Plane A gauges with bonding offsets of 120, -85, 40, -150 at no load; plane B without offsets.
const std::vector<double> NO_LOAD{120, -85, 40, -150, 0, 0, 0, 0};
// The same gauges loaded to axial 2000 with bending (100, 100) on A: 7.07 %, "Class 10" once zeroed.
const std::vector<double> LOADED{2220, 2015, 1940, 1750, 2000, 2000, 2000, 2000};

class VerificationWindowTest : public ViewTest {
protected:
    void SetUp() override {
        ViewTest::SetUp();
        previous_dir_ = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(QString::fromStdU16String(work_.path().u16string())));
    }
    void TearDown() override { QDir::setCurrent(previous_dir_); }

    // Ticks the window with `frame` delivered on every read until the dialog's averaging has ended.
    static void average_with_ticks(BendingViewProbe& v, QPushButton* button,
                                   const std::vector<double>& frame) {
        VerificationDialogProbe d(*v.verification);
        d.capture_time->setValue(0.2);
        button->click();
        ASSERT_TRUE(run_events_until([&] {
            script().reads.push_back(frame_read(frame));
            v.update_view();
            return !d.averaging();
        }));
    }

    [[nodiscard]] const std::filesystem::path& work() const { return work_.path(); }

private:
    TempDir work_;
    QString previous_dir_;
};

// Types `text` into `widget` as the keyboard would: one key press carrying the text.
void type_text(QWidget* widget, const QString& text) {
    ASSERT_NE(widget, nullptr) << "no widget has the keyboard focus";
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &press);
}

TEST_F(VerificationWindowTest, ButtonOrCtrlROpensOneDialogAndTheWindowKeepsItsSize) {
    BendingViewProbe v = make_view();
    v.view.resize(960, 520);
    v.view.show();
    const QSize size = v.view.size();
    EXPECT_EQ(v.btn_verification->text(), QStringLiteral("Verification\u2026"));
    auto* controls = v.btn_verification->parentWidget()->layout();
    EXPECT_EQ(controls->indexOf(v.btn_verification), controls->indexOf(v.btn_settings) + 1);
    EXPECT_EQ(v.verification, nullptr);

    ASSERT_TRUE(activate_window(&v.view));
    press_key_sequence(&v.view, QKeySequence(Qt::CTRL | Qt::Key_R));
    ASSERT_NE(v.verification, nullptr);
    VerificationDialog* first = v.verification;
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(first->windowTitle(), "Verification run");
    EXPECT_EQ(first->parentWidget(), &v.view);

    // Closing the dialog keeps its run; the button brings the same one back.
    VerificationDialogProbe(*first).load->setText("10 kN");
    first->close();
    EXPECT_FALSE(first->isVisible());
    v.btn_verification->click();
    EXPECT_EQ(v.verification, first);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(VerificationDialogProbe(*first).load->text(), "10 kN");
    EXPECT_EQ(v.view.size(), size);

    // Closing the window closes the dialog too.
    EXPECT_TRUE(v.view.close());
    EXPECT_FALSE(first->isVisible());
}

TEST_F(VerificationWindowTest, ZeroReachesTheTextsTheClassAndTheTitlesUntilCleared) {
    BendingViewProbe v = make_view();
    v._open_verification_dialog();
    VerificationDialogProbe d(*v.verification);

    average_with_ticks(v, d.zero_button, NO_LOAD);
    ASSERT_TRUE(d.run.zero().has_value());
    EXPECT_EQ(v.zero_,
              (ChannelValues{{1, 120}, {2, -85}, {3, 40}, {4, -150}, {5, 0}, {6, 0}, {7, 0}, {8, 0}}));
    EXPECT_EQ(v.groupA->title(), "Plane A (zeroed)");
    EXPECT_EQ(v.groupB->title(), "Plane B (zeroed)");

    script().reads.push_back(frame_read(LOADED));
    v.update_view();
    EXPECT_EQ(v.infoA->text(),
              "class = Class 10\naxial strain = 2000\nbending mom = 141.421\nphi = 45.0°\n%bending = 7.07%");
    EXPECT_EQ(v._last_vecA, std::make_pair(100.0, 100.0));
    // What was read stays the amplifier's own value.
    EXPECT_EQ(v._last_vals.at(1), 2220.0);

    d.clear_zero_button->click();
    EXPECT_TRUE(v.zero_.empty());
    EXPECT_EQ(v.groupA->title(), "Plane A");
    EXPECT_EQ(v.groupB->title(), "Plane B");
    v.update_view(); // no new frame: the last one, now unzeroed
    EXPECT_TRUE(v.infoA->text().startsWith("class = Class 10\naxial strain = 1981.25\n"));
}

// A run of an earlier start of the program, killed after its captures: its record is in the working
// directory. Ctrl+R, Alt+F, the path typed into the file dialog's field and Return rebuild it; the
// window is zeroed with the record's zero, the table holds its captures, and its report names the
// record and its last check on page 1.
TEST_F(VerificationWindowTest, OpenRunFileByKeysRebuildsTheRunTheTableAndTheZero) {
    std::filesystem::path record;
    std::string last_check;
    {
        BendingViewProbe earlier = make_view();
        earlier._open_verification_dialog();
        VerificationDialogProbe d(*earlier.verification);
        d.machine->setText("Frame 7");
        average_with_ticks(earlier, d.zero_button, NO_LOAD);
        d.load->setText("10 kN");
        average_with_ticks(earlier, d.capture_button, LOADED);
        d.orientation->setCurrentIndex(2);
        average_with_ticks(earlier, d.capture_button, LOADED);
        record = std::filesystem::absolute(d.run.record().path());
        last_check = d.run.record().last_check();
    }

    BendingViewProbe v = make_view();
    v.view.show();
    ASSERT_TRUE(activate_window(&v.view));
    press_key_sequence(&v.view, QKeySequence(Qt::CTRL | Qt::Key_R));
    ASSERT_NE(v.verification, nullptr);
    VerificationDialogProbe d(*v.verification);
    EXPECT_EQ(d.open_button->text(), QStringLiteral("Open run &file\u2026"));
    EXPECT_TRUE(d.open_button->isEnabled());
    EXPECT_EQ(v.groupA->title(), "Plane A");

    bool answered = false;
    auto boxes = std::make_unique<ModalBoxes>([&](QWidget* modal) {
        auto* files = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(files, nullptr) << "a file dialog";
        ASSERT_TRUE(activate_window(files));
        QWidget* field = QApplication::focusWidget();
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->objectName(), "fileNameEdit") << "the file name field has the focus";
        type_text(field, QString::fromStdU16String(record.u16string()));
        press_key_sequence(field, QKeySequence(Qt::Key_Return));
        answered = true;
    });
    ASSERT_TRUE(activate_window(v.verification));
    press_key_sequence(QApplication::focusWidget(), QKeySequence(Qt::ALT | Qt::Key_F));
    // The button's mnemonic clicks it a moment later, as a click the operator sees.
    ASSERT_TRUE(run_events_until([&] { return answered && QApplication::activeModalWidget() == nullptr; }));
    ASSERT_EQ(boxes->seen.size(), 1U);
    EXPECT_EQ(boxes->seen[0].title, "Open run file");
    boxes.reset();

    EXPECT_TRUE(d.message->text().startsWith(
        "Reopened " + QString::fromStdString(record.filename().string()) + ": 2 captures"))
        << d.message->text().toStdString();
    ASSERT_EQ(d.rows(), 2);
    EXPECT_EQ(d.cell(0, 0), "1");
    EXPECT_EQ(d.cell(1, 0), "2");
    EXPECT_EQ(d.cell(1, 2), "10 kN");
    EXPECT_EQ(d.machine->text(), "Frame 7");
    EXPECT_FALSE(d.open_button->isEnabled()) << "the run has captures now";
    EXPECT_EQ(v.groupA->title(), "Plane A (zeroed)");
    EXPECT_EQ(v.groupB->title(), "Plane B (zeroed)");
    EXPECT_EQ(v.zero_.at(1), 120.0);

    // The report names the record and the check of its last line, the reopened one.
    const std::string check = d.run.record().last_check();
    EXPECT_NE(check, last_check) << "the reopened line came after";
    ModalBoxes saved;
    d.report_button->click();
    ASSERT_EQ(saved.seen.size(), 1U);
    EXPECT_EQ(saved.seen[0].title, "Saved");
    const std::optional<QString> pdftotext = pdf_reading::tool(QStringLiteral("pdftotext"));
    if (!pdftotext)
        GTEST_SKIP() << "pdftotext not found: the report's text is not read";
    std::filesystem::path pdf;
    for (const auto& entry : std::filesystem::directory_iterator(work()))
        if (entry.path().extension() == ".pdf")
            pdf = entry.path();
    ASSERT_FALSE(pdf.empty());
    const std::optional<std::string> text = pdf_reading::layout_text(*pdftotext, pdf);
    ASSERT_TRUE(text.has_value());
    const std::optional<std::string> page1 = text->substr(0, text->find('\f'));
    std::string joined; // a check is longer than its line: the PDF breaks it
    for (const char c : *page1)
        if (c != '\n' && c != ' ')
            joined += c;
    EXPECT_NE(joined.find("Runrecord" + record.filename().string()), std::string::npos) << *page1;
    EXPECT_NE(joined.find(check), std::string::npos) << *page1;
}

TEST_F(VerificationWindowTest, AFailedReadDuringAZeroShowsTheUsualBoxAndRefusesTheZero) {
    BendingViewProbe v = make_view();
    v._open_verification_dialog();
    VerificationDialogProbe d(*v.verification);
    d.capture_time->setValue(0.2);
    d.zero_button->click();
    script().reads.push_back(frame_read(NO_LOAD));
    v.update_view();
    script().reads.push_back({-1, 0, {}});
    script().error_text = "port gone";

    ModalBoxes boxes;
    v.update_view();
    ASSERT_EQ(boxes.seen.size(), 1U);
    EXPECT_EQ(boxes.seen[0].title, "Error in update");
    EXPECT_FALSE(d.averaging());
    EXPECT_EQ(d.message->text(), "Zero refused: the reading failed (GSV86readMultiple error: port gone). The "
                                 "previous state is kept.");
    EXPECT_FALSE(d.run.zero().has_value());
    EXPECT_TRUE(v.zero_.empty());
    EXPECT_EQ(v.groupA->title(), "Plane A");
}
} // namespace
