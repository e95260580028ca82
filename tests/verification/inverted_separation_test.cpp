/*
 * Recovers a frame's bending at two heights, and the bending each gauge plane has of its own, from
 * captures of one probe upright and inverted, each at 0° and 180°. Shots describe the poses; each
 * becomes one noise-free gauge frame computed from a known truth and then a labelled capture, so
 * results can be compared with the truth to 1e-9. Upright, plane A stands at the upper height and
 * plane B at the lower; inverted they change places, and that exchange underlies the expected
 * values throughout. The last test takes its gauges from the simulator's probe model instead.
 */
#include "inverted_separation.h"

#include "capture.h"
#include "probe_model.h"
#include "probe_truth.h"
#include "run_report.h"
#include "test_settings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

namespace {
using probe_truth::Truth;
using probe_truth::Vec2;

constexpr double NAN_VALUE = std::numeric_limits<double>::quiet_NaN();
constexpr ProbeEnd UP = ProbeEnd::upright;
constexpr ProbeEnd INV = ProbeEnd::inverted;

// One capture to be made: its number and label, and the truth it sees. Numbers start at 1, because
// the results use 0 for a capture that was not found.
struct Shot {
    int number;
    const char* load;
    ProbeEnd end;
    int orientation_deg;
    Truth truth;
};

/// One noise-free frame of the truth in that pose, captured and labelled as the operator would.
Capture capture_of(const Shot& shot) {
    // The flag picks the plane: true for plane A on channels 1-4, false for plane B on channels
    // 5-8, the layout of the test settings.
    const auto a = probe_truth::gauges(shot.truth, true, shot.end, shot.orientation_deg);
    const auto b = probe_truth::gauges(shot.truth, false, shot.end, shot.orientation_deg);
    FrameAverager averager;
    // One frame is enough because there is no noise: its values are the means. It leaves the
    // standard deviations undefined, which nothing here looks at.
    add_frame(averager,
              {{1, a[0]}, {2, a[1]}, {3, a[2]}, {4, a[3]}, {5, b[0]}, {6, b[1]}, {7, b[2]}, {8, b[3]}});
    // The empty zero goes with gauges that carry no offsets; nothing has been subtracted from
    // them.
    Capture capture = make_capture(averager, {}, test_settings());
    // `make_capture` is not told number or label, so they are set afterwards. The separation needs
    // them to group by load and to find the pose.
    capture.number = shot.number;
    capture.label = {shot.load, shot.orientation_deg, shot.end};
    return capture;
}

std::vector<Capture> captures_of(const std::vector<Shot>& shots) {
    std::vector<Capture> captures;
    for (const Shot& shot : shots)
        captures.push_back(capture_of(shot));
    return captures;
}

/// The four captures of the upright and inverted plan at one load, numbered from `first`.
std::vector<Shot> full_plan(const Truth& t, const char* load = "10 kN", int first = 1) {
    // The order fixes the numbers the tests expect: from `first` = 1 the upright pair is 1 and 2,
    // the inverted pair 3 and 4.
    return {{first, load, UP, 0, t},
            {first + 1, load, UP, 180, t},
            {first + 2, load, INV, 0, t},
            {first + 3, load, INV, 180, t}};
}

// Compares a vector with its expected components and derives magnitude, percent and angle from
// them. For (40, 30) at an axial strain of -2000 or 2000 that is 50 and 2.5 %.
void expect_vector(const BendingVector& actual, Vec2 expected, double axial, const std::string& what) {
    // A NaN in x stands for "no result": all four values must then be NaN, and `axial` is not
    // used, so callers pass 0.
    if (std::isnan(expected.x)) {
        EXPECT_TRUE(std::isnan(actual.x) && std::isnan(actual.y) && std::isnan(actual.mag) &&
                    std::isnan(actual.percent))
            << what << " should be NaN";
        return;
    }
    EXPECT_NEAR(actual.x, expected.x, 1e-9) << what << ".x";
    EXPECT_NEAR(actual.y, expected.y, 1e-9) << what << ".y";
    EXPECT_NEAR(actual.mag, std::hypot(expected.x, expected.y), 1e-9) << what << ".mag";
    EXPECT_NEAR(actual.percent, 100 * std::hypot(expected.x, expected.y) / std::fabs(axial), 1e-9)
        << what << ".percent";
    // A vector of practically no length has no meaningful direction: rounding alone would decide
    // the angle. The zero vectors in `ACROSS` would otherwise fail here.
    if (actual.mag > 1e-9) {
        EXPECT_NEAR(actual.phi_deg, std::atan2(expected.y, expected.x) * 180 / std::numbers::pi, 1e-9)
            << what << ".phi_deg";
    }
}

// Truths. Frame and probe at different angles in both heights, so that a lost mirror, a swapped
// height or a swapped plane each shows.
constexpr Truth BOTH{2000, {40, 30}, {-20, 50}, {10, -5}, {3, 8}};
// Frame bending across the 90°-270° gauges only, which inverting reads with the other sign.
constexpr Truth ACROSS{1500, {0, 60}, {0, -25}, {0, 0}, {0, 0}};
// Compression: the percent is of |axial|.
constexpr Truth COMPRESSED{-1200, {-30, -40}, {12, 5}, {-6, 0}, {0, 9}};
// Plane A's gauges read 4 % high: upright, the upper height is judged through A, inverted through B.
constexpr Truth A_HIGH{2000, {50, 0}, {0, -30}, {0, 0}, {0, 0}, 1.04, 1.0};

struct RowCase {
    const char* name;
    Truth truth;
};

// All three truths have exact gauges, so the inverted pair alone must return them; the upright
// captures in the plan must not enter the result.
TEST(SeparateInverted, TheFramesBendingPerHeightAndEachPlanesOwnFromTheInvertedPair) {
    for (const RowCase& c :
         std::vector<RowCase>{{"both", BOTH}, {"across", ACROSS}, {"compressed", COMPRESSED}}) {
        SCOPED_TRACE(c.name);
        const Truth& t = c.truth;
        const std::vector<HeightSeparation> rows =
            separate_inverted(captures_of(full_plan(t)), test_settings());
        // One load gives two rows, the upper height first. The checks below and in the other tests
        // go by this order.
        ASSERT_EQ(rows.size(), 2U);
        EXPECT_EQ(height_name(rows[0].height), "upper");
        EXPECT_EQ(rows[0].plane, "B");
        EXPECT_EQ(height_name(rows[1].height), "lower");
        EXPECT_EQ(rows[1].plane, "A");
        for (const HeightSeparation& s : rows) {
            EXPECT_EQ(s.load, "10 kN");
            EXPECT_EQ(s.missing, "");
            // The inverted 0° and 180° captures. Numbers 1 and 2 here would mean the upright pair
            // had been used.
            EXPECT_EQ(s.first_capture, 3);
            EXPECT_EQ(s.second_capture, 4);
            EXPECT_NEAR(s.axial_mean, t.axial, 1e-9);
        }
        expect_vector(rows[0].machine, t.frame_upper, t.axial, "upper machine");
        expect_vector(rows[1].machine, t.frame_lower, t.axial, "lower machine");
        // The own bending belongs to the plane, not to the height: the upper row was read through
        // plane B, so it returns that plane's.
        expect_vector(rows[0].specimen, t.probe_b, t.axial, "plane B own");
        expect_vector(rows[1].specimen, t.probe_a, t.axial, "plane A own");
    }
}

TEST(SeparateInverted, AnExactFrameGivesTheUprightPairsVectors) {
    // The upright 0/180 rows of plane A and B, as the report separates them, name the same vectors as
    // the inverted upper and lower rows.
    std::vector<Capture> upright = captures_of({{1, "10 kN", UP, 0, BOTH}, {2, "10 kN", UP, 180, BOTH}});
    // Upright rows come per plane, A then B; inverted rows per height, upper then lower. Index i
    // therefore names the same place in the frame, although the other plane measured it. This
    // holds for exact gauges only: with `A_HIGH` the upper height would read 52 upright and 50
    // inverted.
    const std::vector<Separation> upright_rows = separate(upright, test_settings());
    const std::vector<HeightSeparation> inverted_rows =
        separate_inverted(captures_of(full_plan(BOTH)), test_settings());
    ASSERT_EQ(upright_rows.size(), 2U);
    ASSERT_EQ(inverted_rows.size(), 2U);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_NEAR(inverted_rows[i].machine.x, upright_rows[i].machine.x, 1e-9) << i;
        EXPECT_NEAR(inverted_rows[i].machine.y, upright_rows[i].machine.y, 1e-9) << i;
        EXPECT_EQ(inverted_rows[i].machine_class, upright_rows[i].machine_class) << i;
    }
}

// `loads`, `missing` and `numbers` run in parallel, one entry per load that is to have rows. The
// pair in `numbers` is the 0° and then the 180° capture, with 0 where there is none.
struct MissingCase {
    const char* name;
    std::vector<Shot> shots;
    std::vector<std::string> loads;
    std::vector<std::string> missing; // per load
    std::vector<std::array<int, 2>> numbers;
};

TEST(SeparateInverted, LatestCapturesAndWhatIsMissing) {
    const std::vector<MissingCase> cases{
        {"no inverted 180°", {{1, "10 kN", INV, 0, BOTH}}, {"10 kN"}, {"no inverted 180° capture"}, {{1, 0}}},
        {"an inverted 90° capture only",
         {{1, "10 kN", INV, 90, BOTH}},
         {"10 kN"},
         {"no inverted 0° and no inverted 180° capture"},
         {{0, 0}}},
        {"upright captures do not stand in for inverted ones",
         {{1, "10 kN", UP, 0, BOTH}, {2, "10 kN", UP, 180, BOTH}, {3, "10 kN", INV, 180, BOTH}},
         {"10 kN"},
         {"no inverted 0° capture"},
         {{0, 3}}},
        {"loads without an inverted capture have no rows",
         {{1, "5 kN", UP, 0, BOTH}, {2, "10 kN", INV, 0, BOTH}, {3, "10 kN", INV, 180, BOTH}},
         {"10 kN"},
         {""},
         {{2, 3}}},
        {"the latest at each position",
         {{1, "10 kN", INV, 0, ACROSS},
          {2, "10 kN", INV, 180, ACROSS},
          {4, "10 kN", INV, 0, BOTH},
          {5, "10 kN", INV, 180, BOTH},
          {6, "20 kN", INV, 0, BOTH}},
         {"10 kN", "20 kN"},
         {"", "no inverted 180° capture"},
         {{4, 5}, {6, 0}}},
        {"no captures", {}, {}, {}, {}},
    };
    for (const MissingCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<HeightSeparation> rows = separate_inverted(captures_of(c.shots), test_settings());
        // Two rows per load, so i / 2 is the load and i % 2 the height. In the case with two
        // loads, rows 2 and 3 belong to "20 kN".
        ASSERT_EQ(rows.size(), 2 * c.loads.size());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const HeightSeparation& s = rows[i];
            EXPECT_EQ(s.load, c.loads[i / 2]);
            EXPECT_EQ(s.missing, c.missing[i / 2]);
            EXPECT_EQ(s.first_capture, c.numbers[i / 2][0]);
            EXPECT_EQ(s.second_capture, c.numbers[i / 2][1]);
            // Complete pairs are compared with `BOTH` whatever the case. That is what makes the
            // older `ACROSS` captures 1 and 2 count: had they been picked instead of 4 and 5, the
            // vector would be wrong and not just the number.
            if (s.missing.empty()) {
                expect_vector(s.machine, i % 2 == 0 ? BOTH.frame_upper : BOTH.frame_lower, BOTH.axial,
                              "machine");
            } else {
                // Half a pair cannot tell the frame's bending from the probe's own, so no value is
                // given, not even the axial mean that one capture could supply.
                EXPECT_TRUE(std::isnan(s.axial_mean));
                expect_vector(s.machine, {NAN_VALUE, NAN_VALUE}, 0, "machine");
                expect_vector(s.specimen, {NAN_VALUE, NAN_VALUE}, 0, "specimen");
                EXPECT_EQ(s.machine_class, "");
            }
        }
    }
}

TEST(BendingPerHeight, BothPosesAndTheirMean) {
    // Exact gauges: both poses find the frame's vector at each height.
    {
        const std::vector<HeightBending> rows =
            bending_per_height(captures_of(full_plan(BOTH)), test_settings());
        ASSERT_EQ(rows.size(), 2U);
        for (const HeightBending& h : rows) {
            // Both poses are held against the same vector of the frame, since the height is what
            // counts here and not the plane that happened to read it.
            const Vec2 frame = h.height == Height::upper ? BOTH.frame_upper : BOTH.frame_lower;
            EXPECT_EQ(h.missing, "");
            expect_vector(h.upright, frame, BOTH.axial, "upright");
            expect_vector(h.inverted, frame, BOTH.axial, "inverted");
            expect_vector(h.mean, frame, BOTH.axial, "mean");
            EXPECT_NEAR(h.axial_mean, BOTH.axial, 1e-9);
        }
        EXPECT_EQ(rows[0].upright_first, 1);
        EXPECT_EQ(rows[0].upright_second, 2);
        EXPECT_EQ(rows[0].inverted_first, 3);
        EXPECT_EQ(rows[0].inverted_second, 4);
        // Plane A at 2000: 50 -> 2.5 % (Class 3); plane B's -20, 50 -> 53.85, 2.69 % (Class 3).
        EXPECT_EQ(rows[0].mean_class, "Class 3");
    }
    // Plane A's gauges reading 4 % high: upright, the upper height reads 4 % high, inverted (through
    // plane B) exact; the mean halves the difference. At the lower height the other way round.
    {
        // The scale applies to the frame's bending as plane A reads it: 50 * 1.04 = 52 at the
        // upper height upright, -30 * 1.04 = -31.2 at the lower height inverted. With plane B's 50
        // and -30 the means are 51 and -30.6.
        const std::vector<HeightBending> rows =
            bending_per_height(captures_of(full_plan(A_HIGH)), test_settings());
        ASSERT_EQ(rows.size(), 2U);
        expect_vector(rows[0].upright, {52, 0}, 2000, "upper upright");
        expect_vector(rows[0].inverted, {50, 0}, 2000, "upper inverted");
        expect_vector(rows[0].mean, {51, 0}, 2000, "upper mean");
        expect_vector(rows[1].upright, {0, -30}, 2000, "lower upright");
        expect_vector(rows[1].inverted, {0, -31.2}, 2000, "lower inverted");
        expect_vector(rows[1].mean, {0, -30.6}, 2000, "lower mean");
    }
}

TEST(BendingPerHeight, APoseWithoutItsPairLeavesTheMeanOpen) {
    // The upright pair is complete, the inverted one lacks its 0° capture, so one pose has a
    // result and the other has none.
    const std::vector<HeightBending> rows = bending_per_height(
        captures_of({{1, "10 kN", UP, 0, BOTH}, {2, "10 kN", UP, 180, BOTH}, {3, "10 kN", INV, 180, BOTH}}),
        test_settings());
    ASSERT_EQ(rows.size(), 2U);
    for (const HeightBending& h : rows) {
        EXPECT_EQ(h.missing, "no inverted 0° capture");
        expect_vector(h.upright, h.height == Height::upper ? BOTH.frame_upper : BOTH.frame_lower, BOTH.axial,
                      "upright");
        expect_vector(h.inverted, {NAN_VALUE, NAN_VALUE}, 0, "inverted");
        // The mean does not fall back on the upright value: a figure from one pose would pass for
        // an agreement of two.
        expect_vector(h.mean, {NAN_VALUE, NAN_VALUE}, 0, "mean");
        EXPECT_EQ(h.mean_class, "");
        // The inverted capture that does exist is still named, though its pair gives no vector,
        // and the absent one stays 0.
        EXPECT_EQ(h.inverted_second, 3);
        EXPECT_EQ(h.inverted_first, 0);
    }
    // The text lists every gap, upright positions first and without the word, inverted ones marked
    // as such. A single inverted capture is enough for the load to have rows.
    EXPECT_EQ(bending_per_height(captures_of({{1, "10 kN", INV, 0, BOTH}}), test_settings())[0].missing,
              "no 0°, no 180° and no inverted 180° capture");
}

TEST(InvertedNames, AsTheReportSaysThem) {
    EXPECT_EQ(inverted_pair_name(), "0/180 inverted");
    EXPECT_EQ(plane_inverted_at(Height::upper), "B");
    EXPECT_EQ(plane_inverted_at(Height::lower), "A");
}

TEST(SeparateInverted, TheSimulatedProbeInvertedFindsTheFrameItWasUprightIn) {
    // Captures as a run on the simulated amplifier takes them, without noise, zeroed at no load upright:
    // each height's machine bending from the inverted pair is the frame's misalignment the simulator
    // puts there (plane A's upright, upper; B's, lower), and each plane's own bending its own.
    const auto raw = [](double axial, int orientation, bool inverted) {
        // The model's gauges are indexed 0 to 7, the channels run from 1 to 8.
        const std::array<double, 8> f = probe_model::frame_gauges(axial, orientation, inverted);
        ChannelMap frame;
        for (std::size_t i = 0; i < f.size(); ++i)
            frame[static_cast<int>(i) + 1] = f[i];
        return frame;
    };
    // One zero, taken upright at 0°, serves all four poses, so whatever the model shows at no load
    // is subtracted alike from the upright and the inverted frames.
    const ChannelMap zero = raw(0.0, 0, false);
    constexpr double LOAD = 1600.0;
    std::vector<Capture> captures;
    int number = 0;
    for (const bool inverted : {false, true}) {
        for (const int orientation : {0, 180}) {
            FrameAverager averager;
            ChannelMap zeroed = raw(LOAD, orientation, inverted);
            // The subtraction has to happen before averaging: `make_capture` receives the zero to
            // keep it with the capture and expects frames that are already zeroed.
            for (auto& [channel, value] : zeroed)
                value -= zero.at(channel);
            add_frame(averager, zeroed);
            Capture capture = make_capture(averager, zero, test_settings());
            capture.number = ++number;
            capture.label = {"1600 µε", orientation, inverted ? INV : UP};
            captures.push_back(capture);
        }
    }
    const std::vector<HeightSeparation> rows = separate_inverted(captures, test_settings());
    ASSERT_EQ(rows.size(), 2U);
    for (const HeightSeparation& s : rows) {
        const bool upper = s.height == Height::upper;
        // Entry 0 of `PLANES` is plane A, which stands at the upper height when upright, so its
        // upright bending at 0° is the frame's vector there.
        const probe_model::Bending frame =
            probe_model::frame_bending(probe_model::PLANES[upper ? 0 : 1], LOAD, 0);
        // The index is swapped against the one above: inverted, plane B reads the upper height, so
        // the own bending in that row is plane B's.
        const probe_model::Bending own = probe_model::probe_bending(probe_model::PLANES[upper ? 1 : 0], LOAD);
        expect_vector(s.machine, {frame.x, frame.y}, LOAD, height_name(s.height) + " machine");
        expect_vector(s.specimen, {own.x, own.y}, LOAD, height_name(s.height) + " own");
    }
    // The mean equals the upright vector only if the inverted one does too, so this one comparison
    // shows that both poses agree.
    for (const HeightBending& h : bending_per_height(captures, test_settings()))
        expect_vector(h.mean, {h.upright.x, h.upright.y}, LOAD, height_name(h.height) + " mean");
}
} // namespace
