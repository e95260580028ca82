#include "capture.h"
#include "error_message.h"
#include "section_results.h"
#include "test_settings.h"
#include "zero.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {
// The test settings: plane A on channels 1-4, plane B on 5-8; small-strain classes "Class 3" up to 30
// and "Class 10" up to 100, percent classes "Class 3" up to 3 % and "Class 10" up to 10 %.
ChannelMap gauges(double a0, double a90, double a180, double a270, double b0, double b90, double b180,
                  double b270) {
    return {{1, a0}, {2, a90}, {3, a180}, {4, a270}, {5, b0}, {6, b90}, {7, b180}, {8, b270}};
}

TEST(MakeCapture, PlanesFromTheMeansOfZeroedFrames) {
    // Offsets as a probe's bonded gauges have them; the raw frames carry them on top of the strains.
    const ChannelMap zero = gauges(120, -85, 40, -150, -60, 210, -175, 95);
    // Plane A: 2100/2100/1900/1900 (axial 2000, bending 141.42 at 45°, 7.07 %); plane B: 500 on every
    // gauge but e0 at 520 (axial 505, bending 10 at 0°). Two frames with +-1 of noise around them.
    const ChannelMap strains = gauges(2100, 2100, 1900, 1900, 520, 500, 500, 500);
    FrameAverager averager;
    for (const double noise : {1.0, -1.0}) {
        ChannelMap raw;
        for (const auto& [channel, strain] : strains)
            raw[channel] = strain + zero.at(channel) + noise;
        add_frame(averager, minus_zero(raw, zero));
    }
    const Capture capture = make_capture(averager, zero, test_settings());

    EXPECT_EQ(capture.frames, 2);
    EXPECT_EQ(capture.zero, zero);
    ASSERT_EQ(capture.channels.size(), 8U);
    EXPECT_NEAR(capture.channels.at(1).mean, 2100.0, 1e-9);
    EXPECT_NEAR(capture.channels.at(1).std_dev, std::sqrt(2.0), 1e-9);

    EXPECT_NEAR(capture.a.result.eps_ax, 2000.0, 1e-9);
    EXPECT_NEAR(capture.a.result.eps_b_mag, 100.0 * std::numbers::sqrt2, 1e-9);
    EXPECT_NEAR(capture.a.result.phi, std::numbers::pi / 4, 1e-12);
    EXPECT_NEAR(capture.a.result.percent_bending, 5.0 * std::numbers::sqrt2, 1e-9);
    EXPECT_EQ(capture.a.class_name, "Class 10"); // 7.07 % judged on the percent table

    EXPECT_NEAR(capture.b.result.eps_ax, 505.0, 1e-9);
    EXPECT_NEAR(capture.b.result.eps_b_mag, 10.0, 1e-9);
    EXPECT_EQ(capture.b.class_name, "Class 3"); // 10 judged on the small-strain table
}

TEST(MakeCapture, AMissingGaugeNamesIt) {
    Settings settings = test_settings();
    settings.SECTION_MAP.at("B").erase("e270");
    FrameAverager averager;
    add_frame(averager, gauges(1, 2, 3, 4, 5, 6, 7, 8));
    EXPECT_EQ(error_message_of<SectionMapError>([&] { return make_capture(averager, {}, settings); }),
              "Gauge key 'e270' is missing from section 'B' of the section map");
}
} // namespace
