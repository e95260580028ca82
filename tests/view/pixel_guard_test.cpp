// Pixel guard: the window exactly as the operator sees it, over a fixed run of ticks, compared pixel
// for pixel with reference pictures kept beside this file. The run covers ranges moving under auto
// scale, a fixed range, class colour changes, NaN and infinite values, texts of different shapes
// (wrapping, wide numbers) and view-settings changes. Faster drawing must not change a single pixel.
//
// The picture is taken from the window's backing store, i.e. what the last repaints left on screen, so
// a region that a tick should have repainted and didn't shows up as a difference too.
//
// ALIGNMENT_PIXEL_GUARD_WRITE=<dir> writes this run's pictures to <dir> instead of comparing, for a
// deliberate change of the window's look; look at them before replacing the references.
#include "event_loop.h"
#include "image_difference.h"
#include "on_screen.h"
#include "view_fixture.h"

#include <QDir>
#include <QImage>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#ifndef PIXEL_GUARD_DIR
#error "PIXEL_GUARD_DIR must name the folder of the reference pictures"
#endif

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double INF = std::numeric_limits<double>::infinity();

// Gauges of both planes, A: e0 e90 e180 e270, then B the same.
using Frame = std::vector<double>;
const Frame QUIET{0, 0, 0, 0, 0, 0, 0, 0};
// Axial 2000, bending (100, 100), 7.07 %: "Class 10" (orange) on A.
const Frame A_CLASS_10{2100, 2100, 1900, 1900, 0, 0, 0, 0};
// Small bending on A (0.5 %, green), B bending 12 at axial 2 (below 1000: judged on 12, green).
const Frame A_SMALL_B_SMALL{2010, 2000, 1990, 2000, 14, 2, -10, 2};
// B's e90 not a number: its point stays, its text shows nan.
const Frame B_NAN{2010, 2000, 1990, 2000, 14, NaN, -10, 2};
// B's e0 infinite: an infinite bending magnitude under auto scale.
const Frame B_INF{2010, 2000, 1990, 2000, INF, 2, -10, 2};
// A far out of class (a class name that wraps), B's axial strain in exponent form.
const Frame A_OUT_B_WIDE{3000, 1000, 1000, 3000, -1234567, -1234500, -1234600, -1234560};
// Bending of 1e7 on A (exponent tick labels), a tiny one on B.
const Frame A_HUGE_B_TINY{2e7, 1e7, 0, 1e7, 1e-4, 0, 0, 0};

struct Step {
    std::string name; // picture file name without extension; empty: no picture
    std::function<void(BendingViewProbe&)> before_tick; // a settings change, say; may be empty
    bool tick = true;
    Frame frame; // empty: the read delivers no frame and the last values are used again
};

std::vector<Step> steps() {
    const auto fixed_250 = [](BendingViewProbe& v) { v.apply_view_settings(false, 250.0, 10); };
    const auto auto_again = [](BendingViewProbe& v) { v.apply_view_settings(true, 250.0, 10); };
    return {
        {"00_shown", {}, false, {}},
        {"01_range_grows", {}, true, A_CLASS_10},
        {"", {}, true, {}},
        {"02_no_new_frame", {}, true, {}},
        {"03_range_shrinks_colour_changes", {}, true, A_SMALL_B_SMALL},
        {"", {}, true, A_SMALL_B_SMALL},
        {"", {}, true, A_SMALL_B_SMALL},
        {"", {}, true, A_SMALL_B_SMALL},
        {"04_range_shrinks_further", {}, true, A_SMALL_B_SMALL},
        {"05_nan", {}, true, B_NAN},
        {"06_inf", {}, true, B_INF},
        {"07_inf_again", {}, true, B_INF},
        {"08_fixed_range", fixed_250, false, {}},
        {"09_fixed_range_tick", {}, true, A_SMALL_B_SMALL},
        {"10_wrapped_class_wide_number", {}, true, A_OUT_B_WIDE},
        {"11_short_text_again", {}, true, A_SMALL_B_SMALL},
        {"12_auto_scale_again", auto_again, true, A_HUGE_B_TINY},
        {"", {}, true, QUIET},
        {"13_exponent_labels_decaying", {}, true, QUIET},
        {"14_back_to_class_10", {}, true, A_CLASS_10},
    };
}

Settings guard_settings() {
    Settings s = test_settings();
    s.ALIGNMENT_OUT_OF_CLASS = {"out of class, beyond every limit", {220, 0, 0}};
    return s;
}

using PixelGuardTest = ViewTest;

TEST_F(PixelGuardTest, WindowLooksAsBeforeAtEveryPictureOfATickRun) {
#ifdef _WIN32
    GTEST_SKIP() << "the reference pictures are drawn by Qt's offscreen platform on Linux with its fonts; "
                    "the Windows platform draws text with other fonts and hinting";
#endif
    const QString write_to = qEnvironmentVariable("ALIGNMENT_PIXEL_GUARD_WRITE");
    const QDir references(QStringLiteral(PIXEL_GUARD_DIR));
    BendingViewProbe v = make_view(guard_settings());
    v.view.resize(960, 520);
    v.view.show();
    run_pending_events();

    for (const Step& step : steps()) {
        if (step.before_tick)
            step.before_tick(v);
        if (step.tick) {
            if (!step.frame.empty())
                script().reads.push_back(frame_read(step.frame));
            v.update_view();
        }
        run_pending_events();
        ASSERT_FALSE(v.timer->isActive()) << "only the steps above may tick";
        if (step.name.empty())
            continue;
        const QImage shot = on_screen(v.view);
        const QString file = QString::fromStdString(step.name) + QStringLiteral(".png");
        if (!write_to.isEmpty()) {
            ASSERT_TRUE(QDir().mkpath(write_to));
            ASSERT_TRUE(shot.save(QDir(write_to).filePath(file), "PNG", 0)); // smallest file
            continue;
        }
        const QImage expected(references.filePath(file));
        ASSERT_FALSE(expected.isNull()) << "no reference picture " << references.filePath(file).toStdString();
        if (shot != expected.convertToFormat(QImage::Format_RGB32)) {
            const QString kept = QDir::temp().filePath(QStringLiteral("pixel_guard_") + file);
            shot.save(kept);
            ADD_FAILURE() << step.name << ": "
                          << image_difference(shot, expected.convertToFormat(QImage::Format_RGB32))
                          << "; this run's picture is in " << kept.toStdString();
        }
        // What the repaints left on screen is what a full repaint of the window draws.
        EXPECT_EQ(shot, v.view.grab().toImage().convertToFormat(QImage::Format_RGB32))
            << step.name << ": the screen holds a stale region";
    }
}

} // namespace
