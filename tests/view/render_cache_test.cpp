// The window draws from caches: the info labels' backdrop, the plots' cached pictures, and the
// redraw it skips when nothing changed. None of them may leave a stale picture on screen: a window
// driven through changes must show exactly what a window built fresh into the same state shows.
#include "image_difference.h"
#include "on_screen.h"
#include "view_fixture.h"

#include <QImage>
#include <QPalette>

#include <cmath>
#include <string>
#include <vector>

namespace {

// A long class name wraps into a taller text box, so the boxes change height on the way.
Settings long_name_settings() {
    Settings s = test_settings();
    s.ALIGNMENT_CLASSES_AXIAL_SMALL[1].name =
        "Class 10 according to the laboratory's extended alignment scheme";
    return s;
}

// A new window colour, as a change of the desktop's colour scheme would bring.
QPalette bluish_palette(QPalette palette) {
    palette.setColor(QPalette::Window, QColor(214, 226, 240));
    return palette;
}

const std::vector<double> FINAL_FRAME{1010, 1025, 990, 985, 400, 420, 380, 390};

struct Step {
    const char* what;
    std::vector<double> frame; ///< read in the tick; empty: the tick gets nothing new
};

// The keyboard focus on the window itself, which draws no focus frame: whether the window is the
// active one (on a display shared with other tests' windows it may not be) then changes no pixel.
void focus_on_window_itself(QWidget& window) {
    window.setFocusPolicy(Qt::StrongFocus);
    window.setFocus(Qt::OtherFocusReason);
}

using RenderCacheTest = ViewTest;

TEST_F(RenderCacheTest, LiveWindowLooksLikeAFreshWindowInTheSameState) {
    BendingViewProbe live = make_view(long_name_settings());
    live.view.resize(1300, 600);
    live.view.show();
    focus_on_window_itself(live.view);
    (void)on_screen(live.view);

    const Step steps[] = {
        {"small bending, class 3", {101, 102, 99, 98, 201, 202, 199, 198}},
        {"class 10 with its long name", {150, 100, 50, 100, 100, 100, 100, 100}},
        {"nothing new: the same again", {}},
        {"large strains, wider figures",
         {-1234567, 2345678, -3456789, 4567890, 1.5e7, -2.5e-7, 3.5e7, 4.5e7}},
        {"a NaN gauge: the point stays", {std::nan(""), 1, 2, 3, 4, 5, 6, 7}},
        {"out of class", {5000, 2000, 1000, 2000, 300, 300, 300, 300}},
        {"nothing new again", {}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        if (!step.frame.empty())
            script().reads.push_back(frame_read(step.frame));
        live.update_view();
        (void)on_screen(live.view);
    }
    live.view.resize(1280, 560);
    (void)on_screen(live.view);
    live.view.setPalette(bluish_palette(live.view.palette())); // what lies beneath the texts changes
    (void)on_screen(live.view);
    live.apply_view_settings(false, 50.0, 50); // fixed radius, then automatic again
    (void)on_screen(live.view);
    live.apply_view_settings(true, 50.0, 50);
    (void)on_screen(live.view);

    // The last tick, and the same tick in a window built just now with the state the live one had.
    const double rA = live.rA;
    const double rB = live.rB;
    const auto vecA = live._last_vecA;
    const auto vecB = live._last_vecB;
    script().reads.push_back(frame_read(FINAL_FRAME));
    live.update_view();
    const QImage live_picture = on_screen(live.view);

    BendingView fresh_window(long_name_settings(), scripted_api());
    BendingViewProbe fresh(fresh_window);
    fresh.timer->stop();
    fresh_window.resize(1280, 560);
    fresh_window.setPalette(bluish_palette(fresh_window.palette()));
    fresh_window.show();
    focus_on_window_itself(fresh_window);
    fresh.rA = rA;
    fresh.rB = rB;
    fresh._last_vecA = vecA;
    fresh._last_vecB = vecB;
    script().reads.push_back(frame_read(FINAL_FRAME));
    fresh.update_view();
    const QImage fresh_picture = on_screen(fresh_window);

    ASSERT_FALSE(live_picture.isNull());
    EXPECT_EQ(live.infoA->text(), fresh.infoA->text());
    EXPECT_EQ(live.rA, fresh.rA);
    EXPECT_EQ(live_picture.size(), fresh_picture.size());
    const long differing = differing_pixels(live_picture, fresh_picture);
    if (differing != 0) {
        live_picture.save(QStringLiteral("render_cache_live.png"));
        fresh_picture.save(QStringLiteral("render_cache_fresh.png"));
    }
    EXPECT_EQ(differing, 0) << "pixels differ between the live and the fresh window (both saved as "
                               "render_cache_*.png in the working directory)";
}

} // namespace
