// The text box that paints what lies beneath it from a kept picture of its parent must show what a
// plain label, painted over its parent anew, shows after every change that alters what lies beneath
// it: a new text, a new size or place, a parent of a new size or look, a screen of another pixel ratio.
#include "image_difference.h"
#include "info_label.h"
#include "on_screen.h"
#include "scaling_screens.h"
#include "text_box_window.h"

#include <QEvent>
#include <QFontInfo>
#include <QLabel>
#include <QPaintEvent>
#include <QRegion>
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

// Records the region of every paint the box receives.
class PaintedRegions final : public QObject {
public:
    QRegion painted;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent*>(event)->region();
        return false;
    }
};

// A refresh repaints only the glyphs that change, of the text shown and of the new one; what is left on
// screen must be what a plain label given the new text shows, whichever glyphs changed.
TEST(InfoLabelText, RepaintsOnlyTheChangedGlyphsAndShowsWhatAPlainLabelShows) {
    auto kept = text_box_window(true);
    auto plain = text_box_window(false);
    auto* box = dynamic_cast<InfoLabel*>(kept->box);
    ASSERT_NE(box, nullptr);
    for (TextBoxWindow* w : {kept.get(), plain.get()}) {
        w->box->setText(FIGURES);
        show_on_usual_screen(w->window);
    }
    (void)on_screen(kept->window);
    PaintedRegions regions;
    box->installEventFilter(&regions);
    struct Step {
        std::string what;
        QString text;
        bool partly; // whether a repaint of part of the box is enough
    };
    const QString head = QStringLiteral("class = Class 3\naxial strain = 2000\nbending mom = 14.1421\n");
    const std::vector<Step> steps{
        {"the last digits", head + QStringLiteral("phi = 45.2\u00B0\n%bending = 0.73%"), true},
        {"a longer figure", head + QStringLiteral("phi = 145.25\u00B0\n%bending = 10.73%"), true},
        {"a shorter figure", head + QStringLiteral("phi = 5\u00B0\n%bending = 0.7%"), true},
        {"every line's figure",
         QStringLiteral("class = Class 10\naxial strain = 1999.75\nbending mom = 9.8\nphi = -5.1\u00B0\n"
                        "%bending = 0.49%"),
         true},
        {"a line less", QStringLiteral("class = Class 10\naxial strain = 1999.75\nbending mom = 9.8"), true},
        {"a line more", FIGURES, true},
        {"the first character of a line",
         QStringLiteral("Class = Class 3\naxial strain = 2000\nbending mom = "
                        "14.1421\nphi = 45.0\u00B0\n%bending = 0.71%"),
         true},
        // Wrapped by QLabel: drawn as QLabel draws it, over the whole box.
        {"a line that wraps",
         QStringLiteral("class = out of class, far beyond the width of the box\nphi = 1"), false},
        {"the figures after it", FIGURES, false},
        {"the figures once more", head + QStringLiteral("phi = 44.9\u00B0\n%bending = 0.70%"), true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        regions.painted = QRegion();
        box->show_text(step.text);
        plain->box->setText(step.text);
        EXPECT_EQ(box->text(), step.text);
        const QImage shown = on_screen(kept->window);
        const QImage expected = on_screen(plain->window);
        EXPECT_EQ(differing_pixels(shown, expected), 0) << image_difference(shown, expected);
        // Only text drawn from glyphs is repainted in part: not on a platform without the font (the
        // headless one under Wine), which draws stand-ins.
        if (QFontInfo(box->font()).family() == QStringLiteral("DejaVu Sans Mono")) {
            const bool whole = (QRegion(box->rect()) - regions.painted).isEmpty();
            EXPECT_EQ(whole, !step.partly);
        }
    }
}

} // namespace
