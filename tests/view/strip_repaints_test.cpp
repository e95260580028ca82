// A plot whose ticks or labels change while its data area stays repaints only the strips left of and
// below the frame. What those repaints leave on screen must be what painting the whole plot anew gives,
// for every change of the ticks, the title, the grid or the look.
#include "image_difference.h"
#include "on_screen.h"
#include "plot_area.h"
#include "scaling_screens.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

TEST(StripRepaints, LeaveWhatAWholeRepaintOfThePlotDraws) {
    QWidget window;
    auto* plot = new plot::PlotArea(QStringLiteral("Plane A"), &window);
    plot->setGeometry(0, 0, 420, 320);
    window.resize(420, 320);
    plot->show_grid(true, true, 0.3);
    plot->set_range({-1, 1}, {-1, 1});
    struct Step {
        std::string what;
        std::function<void()> change;
    };
    const std::vector<Step> steps{
        {"shown", [] {}},
        {"ticks move a little",
         [&] {
             plot->set_range({-1.02, 0.98}, {-0.97, 1.03});
         }},
        {"other labels, as wide",
         [&] {
             plot->set_range({-2.5, 2.5}, {-2.5, 2.5});
         }},
        {"wider labels",
         [&] {
             plot->set_range({-1234.5, 1234.5}, {-0.0012, 0.0012});
         }},
        {"exponent labels",
         [&] {
             plot->set_range({-3e7, 3e7}, {-3e-9, 3e-9});
         }},
        {"a range that keeps the labels",
         [&] {
             plot->set_range({-3.01e7, 3.01e7}, {-3.01e-9, 3.01e-9});
         }},
        {"back to small ranges",
         [&] {
             plot->set_range({-1, 1}, {-1, 1});
         }},
        {"a new title", [&] { plot->set_title(QStringLiteral("Plane B, renamed")); }},
        {"a shorter title", [&] { plot->set_title(QStringLiteral("B")); }},
        // Wider than the data area: the title reaches into the strip left of the frame.
        {"a title wider than the plot",
         [&] {
             plot->set_title(QStringLiteral("Plane B, the test piece's gauge section seen from the front"));
         }},
        {"ticks move under the wide title",
         [&] {
             plot->set_range({-1.5, 1.5}, {-1.5, 1.5});
         }},
        {"a short title again", [&] { plot->set_title(QStringLiteral("B")); }},
        {"no horizontal grid", [&] { plot->show_grid(true, false, 0.3); }},
        {"aspect locked", [&] { plot->set_aspect_locked(true); }},
        {"ticks move with the aspect locked",
         [&] {
             plot->set_range({-1.5, 1.2}, {-1, 1});
         }},
        {"a larger tick font",
         [&] {
             QFont font = plot->font();
             font.setPointSizeF(12.0);
             plot->setFont(font);
         }},
        {"ticks move in the larger font",
         [&] {
             plot->set_range({-5, 5}, {-4, 4});
         }},
    };
    show_on_usual_screen(window);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        const QImage shown = on_screen(window);
        ASSERT_FALSE(shown.isNull());
        const QImage whole = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(differing_pixels(shown, whole), 0) << image_difference(shown, whole);
    }
}

} // namespace
