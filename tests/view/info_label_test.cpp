// The text box that paints what lies beneath it from a kept picture of its parent must show what a
// plain label, painted over its parent anew, shows after every change that alters what lies beneath
// it: a new text, a new size or place, a parent of a new size or look, a screen of another pixel ratio.
#include "image_difference.h"
#include "info_label.h"
#include "on_screen.h"
#include "scaling_screens.h"

#include <QLabel>
#include <QPainter>
#include <QScreen>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Rows one pixel high crossed by bars half a pixel wide, in the parent's window colour, and a band at a
// third of the parent's width: what lies beneath a box differs with its place, the parent's
// size and its palette, and a picture stretched or shifted by a fraction shows.
class Backdrop final : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const QColor window = palette().color(QPalette::Window);
        for (int y = 0; y < height(); ++y)
            painter.fillRect(QRect(0, y, width(), 1), y % 2 == 0 ? window : QColor(200, 220, 240));
        for (int i = 0; 1.5 * i < width(); ++i)
            painter.fillRect(QRectF(1.5 * i + 0.5, 0.0, 0.5, height()), QColor(90, 120, 200));
        painter.fillRect(QRect(width() / 3, 0, 14, height()), QColor(200, 90, 60));
    }
};

struct BoxWindow {
    QWidget window;
    Backdrop* under = nullptr;
    QLabel* box = nullptr;
};

// A text box over the backdrop: the window's own, or a plain QLabel.
std::unique_ptr<BoxWindow> box_window(bool kept_backdrop) {
    auto made = std::make_unique<BoxWindow>();
    made->under = new Backdrop;
    made->under->setParent(&made->window);
    made->under->setGeometry(0, 0, 300, 160);
    made->box = kept_backdrop ? new InfoLabel(made->under) : new QLabel(made->under);
    made->box->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    made->box->setWordWrap(true);
    made->box->setFont(QFont(QStringLiteral("DejaVu Sans Mono"), 10));
    // Places and sizes in multiples of 4 px, whole device pixels at ratios 1, 1.5 and 2.25: elsewhere Qt
    // itself rounds what lies beneath differently for a widget than for its parent.
    made->box->setGeometry(12, 8, 232, 100);
    made->window.resize(320, 180);
    return made;
}

const QString FIGURES = QStringLiteral(
    "class = Class 3\naxial strain = 2000\nbending mom = 14.1421\nphi = 45.0\u00B0\n%bending = 0.71%");

QPalette with_window(const QWidget& widget, const QColor& color) {
    QPalette palette = widget.palette();
    palette.setColor(QPalette::Window, color);
    return palette;
}

void move_and_repaint(QLabel& box, QPoint to) {
    box.move(to);
    box.update();
}

TEST(InfoLabelBackdrop, ShowsWhatAPlainLabelShowsAfterEveryChangeBeneathIt) {
    auto kept = box_window(true);
    auto plain = box_window(false);
    struct Step {
        std::string what;
        std::function<void(BoxWindow&)> change;
    };
    const std::vector<Step> steps{
        {"shown empty", [](BoxWindow&) {}},
        {"a text", [](BoxWindow& w) { w.box->setText(FIGURES); }},
        {"another text",
         [](BoxWindow& w) { w.box->setText(QStringLiteral("class = out of class\nphi = -1")); }},
        {"taller", [](BoxWindow& w) { w.box->resize(232, 132); }},
        {"narrower", [](BoxWindow& w) { w.box->resize(200, 132); }},
        // Moved as a layout moves it, then repainted there: not from the picture taken where it was.
        {"moved",
         [](BoxWindow& w) {
             move_and_repaint(*w.box, {32, 16});
         }},
        {"the parent wider", [](BoxWindow& w) { w.under->resize(320, 160); }},
        {"the parent in a new colour",
         [](BoxWindow& w) { w.under->setPalette(with_window(*w.under, QColor(214, 226, 200))); }},
        {"the parent disabled", [](BoxWindow& w) { w.under->setEnabled(false); }},
        {"the parent enabled", [](BoxWindow& w) { w.under->setEnabled(true); }},
        {"its own new colour",
         [](BoxWindow& w) {
             QPalette palette = w.box->palette();
             palette.setColor(QPalette::WindowText, QColor(160, 20, 20));
             w.box->setPalette(palette);
         }},
        {"a text again", [](BoxWindow& w) { w.box->setText(FIGURES); }},
        {"on the denser screen",
         [](BoxWindow& w) { move_to(w.window, screen_named(QStringLiteral("dense"))); }},
        {"a text there", [](BoxWindow& w) { w.box->setText(QStringLiteral("class = Class 10")); }},
        {"moved there",
         [](BoxWindow& w) {
             move_and_repaint(*w.box, {20, 24});
         }},
        {"back on the usual screen",
         [](BoxWindow& w) { move_to(w.window, screen_named(QStringLiteral("usual"))); }},
        {"a text back there", [](BoxWindow& w) { w.box->setText(FIGURES); }},
    };
    show_on_usual_screen(kept->window);
    show_on_usual_screen(plain->window);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change(*kept);
        step.change(*plain);
        const QImage shown = on_screen(kept->window);
        ASSERT_FALSE(shown.isNull());
        ASSERT_EQ(kept->window.devicePixelRatioF(), plain->window.devicePixelRatioF());
        const QImage expected = on_screen(plain->window);
        EXPECT_EQ(differing_pixels(shown, expected), 0) << image_difference(shown, expected);
    }
}

// A box that paints itself opaquely is moved by Qt as a copy of its pixels, unrepainted; its pixels,
// however, depend on where it lies, so a move alone must not leave the old backdrop at the new place.
TEST(InfoLabelBackdrop, IsRepaintedWhenMovedAloneWithinItsParent) {
    auto kept = box_window(true);
    auto plain = box_window(false);
    for (BoxWindow* w : {kept.get(), plain.get()}) {
        w->box->setText(FIGURES);
        show_on_usual_screen(w->window);
    }
    (void)on_screen(kept->window);
    for (BoxWindow* w : {kept.get(), plain.get()})
        w->box->move(32, 16);
    const QImage shown = on_screen(kept->window);
    const QImage expected = on_screen(plain->window);
    EXPECT_EQ(differing_pixels(shown, expected), 0) << image_difference(shown, expected);
}

} // namespace
