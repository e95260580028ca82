// The window's refresh tick against the simulated amplifier library, loaded through VendorLibrary as
// the program loads it, made to fail or to answer garbage through the library's test controls.
// A failure must give exactly one "Error in update" box and stop the display; garbage that is not a
// failure must neither stop the display nor read outside the frame array. Headless.
#include "amplifier_control.h"
#include "bending_view.h"
#include "bending_view_probe.h"
#include "console_capture.h"
#include "event_loop.h"
#include "modal_boxes.h"
#include "shown_library_text.h"
#include "sim_library.h"
#include "test_settings.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <iostream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace {
constexpr int COM = 3;
constexpr int CHANNELS = 8;
constexpr int MULT_FRAMES = 5;
constexpr int COUNT = CHANNELS * MULT_FRAMES; // values asked for per read
constexpr double NAN_VALUE = std::numeric_limits<double>::quiet_NaN();
constexpr double INF = std::numeric_limits<double>::infinity();

SimLibrary& sim() {
    static SimLibrary library = SimLibrary::load(SIM_LIBRARY_FILE);
    return library;
}

// The window tests' settings, refreshing fast so the event loop ticks often.
Settings sim_settings() {
    Settings s = test_settings();
    s.COM_PORT = COM;
    s.REFRESH_MS = 10;
    s.MULT_FRAMES = MULT_FRAMES;
    return s;
}

// Frames where every gauge of plane A reads `a` and every gauge of plane B reads `b`.
std::vector<double> frames(int n, double a, double b) {
    std::vector<double> values;
    for (int f = 0; f < n; ++f) {
        for (int c = 0; c < CHANNELS; ++c)
            values.push_back(c < 4 ? a : b);
    }
    return values;
}

class TickFault : public testing::Test {
protected:
    void SetUp() override {
        sim().reset();
        // Open but not transmitting: only scripted answers arrive, so each test decides every value.
        ASSERT_EQ(sim().api().GSV86actExt(COM), 0);
    }
    void TearDown() override {
        view.reset();
        window.reset();
        sim().reset();
    }

    // Builds the window (its refresh timer starts at once) and lets it tick for `ms`.
    void run_view_for(int ms) {
        window = std::make_unique<BendingView>(sim_settings(), sim().api());
        view = std::make_unique<BendingViewProbe>(*window);
        window->show();
        run_events_for(ms);
    }

    void script_read(int result, int valsread, const std::vector<double>& values = {}) {
        ASSERT_EQ(sim().script_read(result, valsread, values.data(), static_cast<int>(values.size())), 0);
    }

    // The display stopped after exactly one box with this text.
    void expect_one_error_box(const std::string& text) {
        ASSERT_EQ(boxes.seen.size(), 1u);
        EXPECT_EQ(boxes.seen[0].title.toStdString(), "Error in update");
        EXPECT_EQ(boxes.seen[0].text.toStdString(), text);
        EXPECT_EQ(boxes.seen[0].text_format, Qt::PlainText); // a library's text is never markup
        EXPECT_FALSE(view->timer->isActive());
    }

    ModalBoxes boxes;
    std::unique_ptr<BendingView> window;
    std::unique_ptr<BendingViewProbe> view;
};

// A failing read, in different company: the message carries the library's text fetched after both
// buffer clears, whatever those clears and the text fetch themselves do.
struct ReadFailure {
    const char* name;
    std::function<void()> faults;
    std::string message;
};

void PrintTo(const ReadFailure& c, std::ostream* os) {
    *os << c.name;
}

class ReadFailureTick : public TickFault, public testing::WithParamInterface<ReadFailure> {};

TEST_P(ReadFailureTick, ShowsOneErrorBoxAndStopsTheDisplay) {
    GetParam().faults();
    run_view_for(300);
    // A loaded machine (the suite under Wine, in parallel) may not have ticked often enough yet.
    (void)run_events_until([this] { return !boxes.seen.empty(); });
    expect_one_error_box(GetParam().message);
    // Nothing ticks after the box: a good frame queued now is never read.
    const QString text_after_error = view->infoA->text();
    ASSERT_EQ(sim().fail("GSV86readMultiple", INT_MAX, -1, nullptr, 0), 0);
    script_read(CHANNELS, CHANNELS, frames(1, 500.0, 500.0));
    run_events_for(100);
    EXPECT_EQ(boxes.seen.size(), 1u);
    EXPECT_EQ(view->infoA->text(), text_after_error);
}

const std::string BYTES_256(256, 'x');

INSTANTIATE_TEST_SUITE_P(
    Cases, ReadFailureTick,
    testing::Values(
        ReadFailure{"withText", [] { sim().fail("GSV86readMultiple", 1, -1, "cable pulled", -1); },
                    "GSV86readMultiple error: cable pulled"},
        ReadFailure{"scriptedWithoutText", [] { sim().script_read(-4, 0, nullptr, 0); },
                    "GSV86readMultiple error: "},
        ReadFailure{"onALaterTick", [] { sim().fail("GSV86readMultiple", 5, -1, "late", -1); },
                    "GSV86readMultiple error: late"},
        // The clears' own failures are ignored; the text is the port's last error after them.
        ReadFailure{"clearDeviceBufFailsToo",
                    [] {
                        sim().fail("GSV86readMultiple", 1, -1, "cable pulled", -1);
                        sim().fail("GSV86clearDeviceBuf", 1, -1, "device buffer stuck", -1);
                    },
                    "GSV86readMultiple error: device buffer stuck"},
        ReadFailure{"clearDLLbufferFailsToo",
                    [] {
                        sim().fail("GSV86readMultiple", 1, -1, "cable pulled", -1);
                        sim().fail("GSV86clearDeviceBuf", 1, -1, "device buffer stuck", -1);
                        sim().fail("GSV86clearDLLbuffer", 1, -1, "library buffer stuck", -1);
                    },
                    "GSV86readMultiple error: library buffer stuck"},
        ReadFailure{"errorTextFetchFails",
                    [] {
                        sim().fail("GSV86readMultiple", 1, -1, "cable pulled", -1);
                        sim().fail("GSV86getLastErrorText", 1, -1, nullptr, 0);
                    },
                    "GSV86readMultiple error: "},
        ReadFailure{"unterminated256ByteText",
                    [] { sim().fail("GSV86readMultiple", 1, -1, BYTES_256.data(), 256); },
                    "GSV86readMultiple error: " + BYTES_256},
        ReadFailure{"textLongerThanTheBuffer",
                    [] { sim().fail("GSV86readMultiple", 1, -1, (BYTES_256 + "yyy").data(), 259); },
                    "GSV86readMultiple error: " + BYTES_256},
        ReadFailure{"undecodableText",
                    [] {
                        sim().fail("GSV86readMultiple", 1, -1,
                                   "\xff"
                                   "ok\xc3",
                                   4);
                    },
                    "GSV86readMultiple error: " + shown_library_text("\xff"
                                                                     "ok\xc3",
                                                                     "ok")},
        // Garbage counts from a library that says it succeeded: the newest frame would lie beyond
        // the array, so the read fails instead of reading outside it.
        ReadFailure{
            "valsreadOneFrameBeyondTheArray",
            [] {
                const auto v = frames(MULT_FRAMES, 1.0, 1.0);
                sim().script_read(1, COUNT + CHANNELS, v.data(), static_cast<int>(v.size()));
            },
            "GSV86readMultiple reported 48 values for an array of 40; the newest frame would lie beyond it"},
        ReadFailure{"valsreadHuge",
                    [] {
                        const auto v = frames(MULT_FRAMES, 1.0, 1.0);
                        sim().script_read(1, INT_MAX, v.data(), static_cast<int>(v.size()));
                    },
                    "GSV86readMultiple reported 2147483647 values for an array of 40; the newest frame would "
                    "lie beyond it"}),
    [](const testing::TestParamInfo<ReadFailure>& info) { return std::string(info.param.name); });

// Garbage that is no failure: the display goes on, showing what the values say.
TEST_F(TickFault, NegativeValsreadKeepsTheLastValues) {
    script_read(CHANNELS, CHANNELS, frames(1, 100.0, 200.0));
    script_read(1, -5, frames(1, 999.0, 999.0));
    script_read(1, INT_MIN, frames(1, 999.0, 999.0));
    run_view_for(200);
    EXPECT_TRUE(boxes.seen.empty());
    EXPECT_TRUE(view->timer->isActive());
    EXPECT_EQ(view->_last_vals.at(1), 100.0);
    EXPECT_EQ(view->_last_vals.at(5), 200.0);
}

TEST_F(TickFault, PositiveResultWithoutValuesKeepsTheLastValues) {
    script_read(CHANNELS, CHANNELS, frames(1, 100.0, 200.0));
    script_read(7, 0);
    script_read(7, CHANNELS - 1, frames(1, 999.0, 999.0));
    run_view_for(200);
    EXPECT_TRUE(boxes.seen.empty());
    EXPECT_TRUE(view->timer->isActive());
    EXPECT_EQ(view->_last_vals.at(1), 100.0);
}

TEST_F(TickFault, ValsreadJustShortOfAFrameBeyondTakesTheArraysLastFrame) {
    // 47 values reported for an array of 40: the last whole frame inside the array counts.
    std::vector<double> values = frames(MULT_FRAMES - 1, 1.0, 1.0);
    const std::vector<double> last = frames(1, 300.0, 400.0);
    values.insert(values.end(), last.begin(), last.end());
    script_read(1, COUNT + CHANNELS - 1, values);
    run_view_for(200);
    EXPECT_TRUE(boxes.seen.empty());
    EXPECT_EQ(view->_last_vals.at(1), 300.0);
    EXPECT_EQ(view->_last_vals.at(8), 400.0);
}

TEST_F(TickFault, NonFiniteValuesAreShownNotPlottedAndDoNotStopTheDisplay) {
    // Plane A: a bending vector first, then NaN gauges; plane B: an infinite gauge.
    script_read(CHANNELS, CHANNELS, {110.0, 100.0, 90.0, 100.0, 100.0, 100.0, 100.0, 100.0});
    script_read(CHANNELS, CHANNELS, {NAN_VALUE, NAN_VALUE, NAN_VALUE, NAN_VALUE, INF, 100.0, 100.0, 100.0});
    ASSERT_EQ(sim().set_frame(frames(1, NAN_VALUE, -INF).data(), CHANNELS), 0);
    ASSERT_EQ(sim().api().GSV86setFrequency(COM, 1000.0), 0);
    ASSERT_EQ(sim().api().GSV86startTX(COM), 0);
    run_view_for(300);
    EXPECT_TRUE(boxes.seen.empty());
    EXPECT_TRUE(view->timer->isActive());
    // The point stays at the last finite vector; the text tells the truth about the new values.
    EXPECT_EQ(view->_last_vecA, std::make_pair(10.0, 0.0));
    EXPECT_EQ(view->_last_vecB, std::make_pair(0.0, 0.0));
    EXPECT_NE(view->infoA->text().indexOf("axial strain = nan"), -1) << view->infoA->text().toStdString();
    EXPECT_NE(view->infoB->text().indexOf("nan"), -1) << view->infoB->text().toStdString();
}

// Closing the window releases the amplifier; a failing release is a note and the close goes on.
TEST_F(TickFault, ReleaseFailureInCloseIsANote) {
    ASSERT_EQ(sim().fail("GSV86release", 1, -7, "port gone", -1), 0);
    run_view_for(50);
    ConsoleCapture console;
    EXPECT_TRUE(window->close());
    EXPECT_EQ(console.text(),
              "Note: release reported: GSV86release failed (rc=-7): port gone\nCleaned up. Done.\n");
}
} // namespace
