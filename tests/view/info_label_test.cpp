// The text box that paints what lies beneath it from a kept picture of its parent must show what a
// plain label, painted over its parent anew, shows after every change that alters what lies beneath
// it: a new text, a new size or place, a parent of a new size or look, a screen of another pixel ratio.
#include "image_difference.h"
#include "info_label.h"
#include "on_screen.h"
#include "scaling_screens.h"
#include "text_box_window.h"

#include <QLabel>
#include <QScreen>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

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
    auto kept = text_box_window(true);
    auto plain = text_box_window(false);
    struct Step {
        std::string what;
        std::function<void(TextBoxWindow&)> change;
    };
    const std::vector<Step> steps{
        {"shown empty", [](TextBoxWindow&) {}},
        {"a text", [](TextBoxWindow& w) { w.box->setText(FIGURES); }},
        {"another text",
         [](TextBoxWindow& w) { w.box->setText(QStringLiteral("class = out of class\nphi = -1")); }},
        {"taller", [](TextBoxWindow& w) { w.box->resize(232, 136); }},
        {"narrower", [](TextBoxWindow& w) { w.box->resize(200, 136); }},
        // Moved as a layout moves it, then repainted there: not from the picture taken where it was.
        {"moved",
         [](TextBoxWindow& w) {
             move_and_repaint(*w.box, {32, 16});
         }},
        {"the parent wider", [](TextBoxWindow& w) { w.under->resize(320, 160); }},
        {"the parent in a new colour",
         [](TextBoxWindow& w) { w.under->setPalette(with_window(*w.under, QColor(214, 226, 200))); }},
        {"the parent disabled", [](TextBoxWindow& w) { w.under->setEnabled(false); }},
        {"the parent enabled", [](TextBoxWindow& w) { w.under->setEnabled(true); }},
        {"its own new colour",
         [](TextBoxWindow& w) {
             QPalette palette = w.box->palette();
             palette.setColor(QPalette::WindowText, QColor(160, 20, 20));
             w.box->setPalette(palette);
         }},
        {"a text again", [](TextBoxWindow& w) { w.box->setText(FIGURES); }},
        {"on the denser screen",
         [](TextBoxWindow& w) { move_to(w.window, screen_named(QStringLiteral("dense"))); }},
        {"a text there", [](TextBoxWindow& w) { w.box->setText(QStringLiteral("class = Class 10")); }},
        {"moved there",
         [](TextBoxWindow& w) {
             move_and_repaint(*w.box, {24, 24});
         }},
        {"back on the usual screen",
         [](TextBoxWindow& w) { move_to(w.window, screen_named(QStringLiteral("usual"))); }},
        {"a text back there", [](TextBoxWindow& w) { w.box->setText(FIGURES); }},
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
    auto kept = text_box_window(true);
    auto plain = text_box_window(false);
    for (TextBoxWindow* w : {kept.get(), plain.get()}) {
        w->box->setText(FIGURES);
        show_on_usual_screen(w->window);
    }
    (void)on_screen(kept->window);
    for (TextBoxWindow* w : {kept.get(), plain.get()})
        w->box->move(32, 16);
    const QImage shown = on_screen(kept->window);
    const QImage expected = on_screen(plain->window);
    EXPECT_EQ(differing_pixels(shown, expected), 0) << image_difference(shown, expected);
}

} // namespace
