// A plot remembers the widths of its tick labels and its title per wording, since an auto-scaled range
// brings the same labels back on most refreshes. After a new font nothing may be laid out or placed by a
// width of the old font: the plot must look as one that only ever had the new font.
#include "image_difference.h"
#include "on_screen.h"
#include "plot_area.h"
#include "scaling_screens.h"

#include <QFont>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

struct PlotWindow {
    QWidget window;
    plot::PlotArea* plot = new plot::PlotArea(QStringLiteral("Plane A, front"), &window);

    PlotWindow() {
        plot->setGeometry(0, 0, 420, 320);
        window.resize(420, 320);
        plot->show_grid(true, true, 0.3);
    }
};

QFont larger(const QFont& font) {
    QFont f = font;
    f.setPointSizeF(13.0);
    return f;
}

// Labels of the wide range are wider than those of the narrow one in any font, so the left margin, which
// only grows, ends up the same for both windows below.
constexpr plot::Range NARROW{-1.0, 1.0};
constexpr plot::Range WIDE{-1234.5, 1234.5};

TEST(LabelWidths, AfterANewFontThePlotLooksAsOneThatAlwaysHadIt) {
    PlotWindow kept;
    show_on_usual_screen(kept.window);
    kept.plot->set_range(NARROW, NARROW);
    (void)on_screen(kept.window);
    kept.plot->set_range(WIDE, WIDE);
    (void)on_screen(kept.window); // every label and the title measured in the first font
    kept.plot->setFont(larger(kept.plot->font()));
    kept.plot->set_range(NARROW, NARROW);
    (void)on_screen(kept.window);
    kept.plot->set_range(WIDE, WIDE);

    PlotWindow fresh;
    fresh.plot->setFont(larger(fresh.plot->font()));
    fresh.plot->set_range(WIDE, WIDE);
    show_on_usual_screen(fresh.window);

    const QImage shown = on_screen(kept.window);
    const QImage expected = on_screen(fresh.window);
    ASSERT_FALSE(shown.isNull());
    EXPECT_EQ(kept.plot->data_rect(), fresh.plot->data_rect());
    EXPECT_EQ(differing_pixels(shown, expected), 0) << image_difference(shown, expected);
}

} // namespace
