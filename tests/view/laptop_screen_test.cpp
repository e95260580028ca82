// Both run dialogs on a lab laptop's screen, 1366 x 768 at 125 % (1093 x 614 logical pixels): they
// open inside the screen with every control whole and apart from the others, the capture table scrolls
// rather than pushing the buttons off, and every text field takes at most 120 characters. Opened from
// the window as the operator opens them; run headless and, where Xvfb is, in a real X window.
#include "adjustment_dialog.h"
#include "event_loop.h"
#include "field_limits.h"
#include "verification_dialog.h"
#include "verification_dialog_probe.h"
#include "view_fixture.h"

#include <gtest/gtest.h>

#include <QAbstractSpinBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QScrollBar>
#include <QWindow>

#include <string>
#include <vector>

namespace {
// The screen a 1366 x 768 laptop at 125 % offers, in logical pixels (rounded either way).
constexpr int LAPTOP_WIDTH = 1093;
constexpr int LAPTOP_HEIGHT = 614;

// A widget's name in a failure: its class and object name, or its text.
std::string name_of(const QWidget* widget) {
    QString name = QString::fromLatin1(widget->metaObject()->className());
    if (!widget->objectName().isEmpty())
        name += u' ' + widget->objectName();
    if (const QVariant text = widget->property("text"); text.isValid() && !text.toString().isEmpty())
        name += QStringLiteral(" \"%1\"").arg(text.toString().left(30));
    return name.toStdString();
}

// The height a widget needs at its width: a wrapping label's for its text, any other's minimum.
int needed_height(const QWidget* widget) {
    return widget->hasHeightForWidth() ? widget->heightForWidth(widget->width())
                                       : widget->minimumSizeHint().height();
}

class LaptopScreen : public ViewTest {
protected:
    void SetUp() override {
        ViewTest::SetUp();
        screen = QGuiApplication::primaryScreen();
        ASSERT_NE(screen, nullptr);
        available = screen->availableGeometry();
        // As the runner set the screen up; a larger one would prove nothing.
        ASSERT_LE(available.width(), LAPTOP_WIDTH + 1) << "run at QT_SCALE_FACTOR=1.25";
        ASSERT_LE(available.height(), LAPTOP_HEIGHT + 1) << "run at QT_SCALE_FACTOR=1.25";
        window = std::make_unique<BendingViewProbe>(make_view());
        view->show();
        ASSERT_TRUE(exposed(view.get()));
    }

    static bool exposed(QWidget* widget) {
        return run_events_until(
            [widget] { return widget->windowHandle() != nullptr && widget->windowHandle()->isExposed(); });
    }

    // The dialog opened and shown on the screen: its frame inside the available area, every control of
    // it inside the dialog and the screen, at least as big as it needs, and overlapping no other.
    void expect_inside_the_screen(QWidget* dialog) {
        ASSERT_TRUE(exposed(dialog));
        run_pending_events();
        SCOPED_TRACE(dialog->windowTitle().toStdString());
        EXPECT_LE(dialog->minimumSizeHint().width(), LAPTOP_WIDTH);
        EXPECT_LE(dialog->minimumSizeHint().height(), LAPTOP_HEIGHT);
        EXPECT_LE(dialog->minimumWidth(), LAPTOP_WIDTH);
        EXPECT_LE(dialog->minimumHeight(), LAPTOP_HEIGHT);
        EXPECT_TRUE(available.contains(dialog->frameGeometry()))
            << "frame " << dialog->frameGeometry().x() << "," << dialog->frameGeometry().y() << " "
            << dialog->frameGeometry().width() << "x" << dialog->frameGeometry().height() << " on "
            << available.x() << "," << available.y() << " " << available.width() << "x" << available.height();

        std::vector<QWidget*> controls;
        for (QWidget* child : dialog->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (child->isVisibleTo(dialog))
                controls.push_back(child);
        ASSERT_GT(controls.size(), 5U);
        for (const QWidget* control : controls) {
            SCOPED_TRACE(name_of(control));
            const QRect in_dialog = control->geometry();
            EXPECT_TRUE(dialog->rect().contains(in_dialog));
            EXPECT_TRUE(available.contains(QRect(control->mapToGlobal(QPoint(0, 0)), control->size())));
            EXPECT_GE(control->height(), needed_height(control)) << "squashed";
            EXPECT_GE(control->width(), control->minimumSizeHint().width()) << "squashed";
        }
        for (std::size_t i = 0; i < controls.size(); ++i)
            for (std::size_t j = i + 1; j < controls.size(); ++j)
                EXPECT_FALSE(controls[i]->geometry().intersects(controls[j]->geometry()))
                    << name_of(controls[i]) << " overlaps " << name_of(controls[j]);
    }

    QScreen* screen = nullptr;
    QRect available;
    std::unique_ptr<BendingViewProbe> window;
};

TEST_F(LaptopScreen, TheVerificationDialogOpensInsideWithEveryControlWhole) {
    window->_open_verification_dialog();
    expect_inside_the_screen(window->verification);
}

TEST_F(LaptopScreen, TheAdjustmentDialogOpensInsideWithEveryControlWhole) {
    window->_open_adjustment_dialog();
    expect_inside_the_screen(window->adjustment);
}

// Made as small as they go, each still shows every control whole.
TEST_F(LaptopScreen, AtTheirMinimumSizeEveryControlIsWhole) {
    window->_open_verification_dialog();
    window->_open_adjustment_dialog();
    for (QWidget* dialog :
         {static_cast<QWidget*>(window->verification), static_cast<QWidget*>(window->adjustment)}) {
        dialog->resize(dialog->minimumSize());
        run_pending_events();
        EXPECT_EQ(dialog->size(), dialog->minimumSize());
        expect_inside_the_screen(dialog);
    }
}

// Many captures scroll in the table; the dialog keeps its size and its buttons.
TEST_F(LaptopScreen, TheCaptureTableScrollsInsteadOfGrowing) {
    window->_open_verification_dialog();
    VerificationDialogProbe d(*window->verification);
    ASSERT_TRUE(exposed(&d.dialog));
    const QSize size = d.dialog.size();
    RunSession& session = *window->run_session_;
    for (int i = 0; i < 15; ++i) {
        ASSERT_FALSE(session.start_capture({std::to_string(i) + " kN", 0}, 1).refused);
        ASSERT_TRUE(run_events_until([&] {
            session.frame_read(
                {{1, 2100}, {2, 2100}, {3, 1900}, {4, 1900}, {5, 520}, {6, 500}, {7, 500}, {8, 500}});
            return !d.averaging();
        }));
    }
    run_pending_events();
    ASSERT_EQ(d.rows(), 15);
    EXPECT_GT(d.table->verticalScrollBar()->maximum(), 0) << "the rows fit without scrolling: too few";
    EXPECT_EQ(d.dialog.size(), size);
    expect_inside_the_screen(&d.dialog);
}

// Every text field of both dialogs (not the spin boxes' own) takes at most 120 characters.
TEST_F(LaptopScreen, EveryTextFieldTakesAtMost120Characters) {
    window->_open_verification_dialog();
    window->_open_adjustment_dialog();
    int fields = 0;
    for (QWidget* dialog :
         {static_cast<QWidget*>(window->verification), static_cast<QWidget*>(window->adjustment)}) {
        for (QLineEdit* field : dialog->findChildren<QLineEdit*>()) {
            if (qobject_cast<QAbstractSpinBox*>(field->parentWidget()) != nullptr)
                continue;
            ++fields;
            EXPECT_EQ(field->maxLength(), TEXT_FIELD_MAX_LENGTH) << name_of(field);
            field->setText(QString(200, u'x'));
            EXPECT_EQ(field->text().size(), 120) << name_of(field);
        }
    }
    EXPECT_EQ(fields, 8) << "six in the verification dialog, two in the adjustment dialog";
}
} // namespace
