#include "uncertainty.h"

#include "capture.h"
#include "inverted_separation.h"
#include "probe_truth.h"
#include "run_report.h"
#include "test_settings.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {
using probe_truth::Truth;
using probe_truth::Vec2;

constexpr ProbeEnd UP = ProbeEnd::upright;
constexpr ProbeEnd INV = ProbeEnd::inverted;

// ---------------------------------------------------------------------------------------------------
// A run in a noisy world: the probe and frame of a Truth, each gauge with noise that is correlated from
// frame to frame (a first-order autoregressive series, as a filter or a slowly wandering load make it),
// and each capture with the probe seated afresh (its own bending moved a little) and the load set afresh.

struct World {
    Truth truth;
    std::array<double, 8> noise_sigma{}; ///< per channel, strain units
    double rho = 0.0;                    ///< lag-1 correlation of each channel's noise
    double seat_sigma = 0.0;             ///< per component of each plane's own bending, per capture
    double load_sigma = 0.0;             ///< of the axial strain, per capture
    int frames = 0;                      ///< per capture
};

struct Pose {
    ProbeEnd end;
    int orientation_deg;
};

Capture capture_in(const World& w, const Pose& pose, int number, std::mt19937_64& random) {
    std::normal_distribution<double> normal(0.0, 1.0);
    Truth t = w.truth;
    t.axial += w.load_sigma * normal(random);
    t.probe_a.x += w.seat_sigma * normal(random);
    t.probe_a.y += w.seat_sigma * normal(random);
    t.probe_b.x += w.seat_sigma * normal(random);
    t.probe_b.y += w.seat_sigma * normal(random);
    const auto a = probe_truth::gauges(t, true, pose.end, pose.orientation_deg);
    const auto b = probe_truth::gauges(t, false, pose.end, pose.orientation_deg);
    const std::array<double, 8> clean{a[0], a[1], a[2], a[3], b[0], b[1], b[2], b[3]};

    const double innovation = std::sqrt(1.0 - w.rho * w.rho);
    std::array<double, 8> noise{};
    for (double& n : noise)
        n = normal(random); // stationary from the first frame
    // Frame by frame into each channel's stats, as add_frame does, without a map per frame.
    FrameAverager averager;
    std::array<RunningStats*, 8> channel{};
    for (std::size_t c = 0; c < 8; ++c)
        channel[c] = &averager.channels[static_cast<int>(c) + 1];
    for (int f = 0; f < w.frames; ++f) {
        for (std::size_t c = 0; c < 8; ++c) {
            if (f > 0)
                noise[c] = w.rho * noise[c] + innovation * normal(random);
            add_sample(*channel[c], clean[c] + w.noise_sigma[c] * noise[c]);
        }
    }
    averager.frames = w.frames;
    Capture capture = make_capture(averager, {}, test_settings());
    capture.number = number;
    capture.label = {"10 kN", pose.orientation_deg, pose.end};
    return capture;
}

/// One machine-bending row of a run: its two percents and their predicted standard uncertainties.
struct RowResult {
    std::string name;
    MachineUncertainty u;
};

std::vector<RowResult> rows_of(const std::vector<Capture>& captures) {
    const Settings settings = test_settings();
    const std::map<int, CaptureEstimate> estimates = capture_estimates(captures, settings);
    std::vector<Capture> upright;
    for (const Capture& c : captures)
        if (c.label.end == UP)
            upright.push_back(c);
    std::vector<RowResult> rows;
    for (const Separation& s : separate(upright, settings))
        rows.push_back({s.plane + " " + pair_name(s.pair), machine_uncertainty(s, estimates)});
    for (const HeightSeparation& s : separate_inverted(captures, settings))
        rows.push_back({height_name(s.height) + " inverted", machine_uncertainty(s, estimates)});
    for (const HeightBending& h : bending_per_height(captures, settings))
        rows.push_back({height_name(h.height) + " mean", machine_uncertainty(h, estimates)});
    return rows;
}

/// Runs the plan `runs` times and compares, row by row and measure by measure, the spread of the
/// percents over the runs with the predicted standard uncertainty (its RMS over the runs).
void expect_prediction_matches_monte_carlo(const World& world, const std::vector<Pose>& plan, int repeats,
                                           int runs, std::size_t expected_rows) {
    std::mt19937_64 random(20240502);
    struct Tally {
        std::string name;
        double sum[2] = {0, 0};
        double sum_sq[2] = {0, 0};
        double predicted_sq[2] = {0, 0};
    };
    std::vector<Tally> tallies;
    for (int run = 0; run < runs; ++run) {
        std::vector<Capture> captures;
        int number = 0;
        for (int r = 0; r < repeats; ++r)
            for (const Pose& pose : plan)
                captures.push_back(capture_in(world, pose, ++number, random));
        const std::vector<RowResult> rows = rows_of(captures);
        ASSERT_EQ(rows.size(), expected_rows);
        tallies.resize(rows.size());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            Tally& t = tallies[i];
            t.name = rows[i].name;
            const double values[2] = {rows[i].u.vector_percent, rows[i].u.gauge_percent};
            const double predicted[2] = {rows[i].u.u_vector_percent, rows[i].u.u_gauge_percent};
            for (int m = 0; m < 2; ++m) {
                t.sum[m] += values[m];
                t.sum_sq[m] += values[m] * values[m];
                t.predicted_sq[m] += predicted[m] * predicted[m];
            }
        }
    }
    const double n = runs;
    for (const Tally& t : tallies) {
        for (int m = 0; m < 2; ++m) {
            const double mean = t.sum[m] / n;
            const double spread = std::sqrt((t.sum_sq[m] - n * mean * mean) / (n - 1));
            const double predicted = std::sqrt(t.predicted_sq[m] / n);
            EXPECT_NEAR(predicted / spread, 1.0, 0.05)
                << t.name << (m == 0 ? " vector" : " gauge") << ": predicted " << predicted
                << ", Monte Carlo " << spread;
        }
    }
}

// Frame bending at both heights at different angles, largest gauge deviation along x above and along y
// below; the probe's own bending elsewhere again.
constexpr Truth BENT{2000, {40, 30}, {-20, 50}, {10, -5}, {3, 8}};

TEST(UncertaintyMonteCarlo, ScatterOfCorrelatedFramesThroughEverySeparation) {
    // Channels of different noise, each frame tied to the last (r = 0.6: a mean of 250 frames is
    // worth 62.5). Upright at four orientations and inverted at two: every kind of separation.
    const World world{BENT, {1.5, 2, 2.5, 3, 1, 2, 3, 4}, 0.6, 0.0, 0.0, 250};
    const std::vector<Pose> plan{{UP, 0}, {UP, 90}, {UP, 180}, {UP, 270}, {INV, 0}, {INV, 180}};
    // Rows: A 0/180, A 90/270, B 0/180, B 90/270, upper and lower inverted, upper and lower mean.
    expect_prediction_matches_monte_carlo(world, plan, 1, 2500, 8);
}

TEST(UncertaintyMonteCarlo, RepeatedCapturesAddTheirSpread) {
    // The probe seated afresh for every capture moves its own bending by 0.3 per component and the load
    // by 3: more than the scatter within a capture (about 0.18 on a bending component), which alone
    // would understate the uncertainty twofold. Each position captured three times.
    const World world{BENT, {2, 2, 2, 2, 2, 2, 2, 2}, 0.6, 0.3, 3.0, 250};
    const std::vector<Pose> plan{{UP, 0}, {UP, 180}, {INV, 0}, {INV, 180}};
    expect_prediction_matches_monte_carlo(world, plan, 3, 2500, 6);
}

// ---------------------------------------------------------------------------------------------------
// Known answers

/// A capture of steady frames: `frames` copies of the gauges, so no scatter.
Capture steady_capture(int number, const Truth& t, Pose pose, int frames = 5) {
    const auto a = probe_truth::gauges(t, true, pose.end, pose.orientation_deg);
    const auto b = probe_truth::gauges(t, false, pose.end, pose.orientation_deg);
    FrameAverager averager;
    for (int f = 0; f < frames; ++f)
        add_frame(averager,
                  {{1, a[0]}, {2, a[1]}, {3, a[2]}, {4, a[3]}, {5, b[0]}, {6, b[1]}, {7, b[2]}, {8, b[3]}});
    Capture capture = make_capture(averager, {}, test_settings());
    capture.number = number;
    capture.label = {"10 kN", pose.orientation_deg, pose.end};
    return capture;
}

TEST(CaptureEstimates, RepeatsWithoutScatterAddTheirWholeSpread) {
    // Two steady captures at 0° whose plane A bending differs by 2 along x (the probe seated again): the
    // variance of x is their sample variance, 2; the 180° capture, alone, has none.
    Truth moved = BENT;
    moved.probe_a.x += 2;
    const std::vector<Capture> captures{steady_capture(1, BENT, {UP, 0}), steady_capture(2, moved, {UP, 0}),
                                        steady_capture(3, BENT, {UP, 180})};
    const std::map<int, CaptureEstimate> e = capture_estimates(captures, test_settings());
    for (const int number : {1, 2}) {
        const PlaneUncertainty u = plane_uncertainty(e.at(number).a);
        EXPECT_NEAR(u.x, std::sqrt(2.0), 1e-9) << number;
        EXPECT_NEAR(u.y, 0.0, 1e-9) << number;
        EXPECT_NEAR(u.axial, 0.0, 1e-9) << number;
        EXPECT_NEAR(plane_uncertainty(e.at(number).b).x, 0.0, 1e-9) << number;
    }
    EXPECT_NEAR(plane_uncertainty(e.at(3).a).x, 0.0, 1e-9);

    // Through the 0/180 separation of plane A: machine x = (x0 - x180) / 2 from the latest 0° capture,
    // u = sqrt(2) / 2; the machine vector (41, 30) at 2000 has u(percent) = 100 * (41 / |(41, 30)|) *
    // u / 2000 and the largest gauge deviation (x) 100 * u / 2000.
    std::vector<Capture> upright = captures;
    const std::vector<Separation> rows = separate(upright, test_settings());
    const MachineUncertainty m = machine_uncertainty(rows[0], e);
    const double u_x = std::sqrt(2.0) / 2.0;
    EXPECT_NEAR(m.vector_percent, 100 * std::hypot(41, 30) / 2000, 1e-9);
    EXPECT_NEAR(m.u_vector_percent, 100 * 41 / std::hypot(41, 30) * u_x / 2000, 1e-12);
    EXPECT_NEAR(m.u_gauge_percent, 100 * u_x / 2000, 1e-12);
    EXPECT_NEAR(m.expanded_vector_percent, 2 * m.u_vector_percent, 1e-15);
    EXPECT_NEAR(m.expanded_gauge_percent, 2 * m.u_gauge_percent, 1e-15);
    EXPECT_NEAR(m.gauge_percent, 100 * 41.0 / 2000, 1e-9);
}

TEST(CaptureEstimates, UnknownScatterIsNaNNotZero) {
    // One frame says nothing about the scatter; nor does a channel whose effective count is unknown.
    const std::vector<Capture> one_frame{steady_capture(1, BENT, {UP, 0}, 1),
                                         steady_capture(2, BENT, {UP, 180}, 1)};
    const std::map<int, CaptureEstimate> e = capture_estimates(one_frame, test_settings());
    EXPECT_TRUE(std::isnan(plane_uncertainty(e.at(1).a).x));
    const MachineUncertainty m = machine_uncertainty(separate(one_frame, test_settings())[0], e);
    EXPECT_TRUE(std::isnan(m.u_vector_percent));
    EXPECT_TRUE(std::isnan(m.expanded_gauge_percent));
    EXPECT_FALSE(std::isnan(m.vector_percent));

    Capture unknown = steady_capture(3, BENT, {UP, 0});
    unknown.channels.at(2).effective_frames = 0;
    EXPECT_TRUE(std::isnan(plane_uncertainty(scatter_estimate(unknown, test_settings()).a).y));
    EXPECT_FALSE(std::isnan(plane_uncertainty(scatter_estimate(unknown, test_settings()).a).x));
}

TEST(MachineUncertainty, NaNForASeparationMissingACapture) {
    const std::vector<Capture> captures{steady_capture(1, BENT, {UP, 0}), steady_capture(2, BENT, {INV, 0})};
    const std::map<int, CaptureEstimate> e = capture_estimates(captures, test_settings());
    EXPECT_TRUE(
        std::isnan(machine_uncertainty(separate({captures[0]}, test_settings())[0], e).u_vector_percent));
    EXPECT_TRUE(
        std::isnan(machine_uncertainty(separate_inverted(captures, test_settings())[0], e).vector_percent));
    EXPECT_TRUE(
        std::isnan(machine_uncertainty(bending_per_height(captures, test_settings())[0], e).vector_percent));
    // A separation naming a capture without an estimate.
    Separation s =
        separate({steady_capture(1, BENT, {UP, 0}), steady_capture(9, BENT, {UP, 180})}, test_settings())[0];
    EXPECT_TRUE(std::isnan(machine_uncertainty(s, e).u_vector_percent));
}
} // namespace
