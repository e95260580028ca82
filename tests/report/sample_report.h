#pragma once
// A finished run's report built by hand, as make_report would hand it over: two loads, five captures,
// four complete separations and two with a missing capture (the quoted load has no 270° capture), and the
// verdict over them. The figures are plausible, not recomputed; the writers only lay them out, so any figures
// will do, but the classes follow the test settings' tables (Class 3 up to 30 / 3 %, Class 10 up to 100 / 10
// %). The plan's matrix and the acceptance verdict are judged by the program's own rules from the hand-made
// figures, so that PASS, FAIL and incomplete follow from the run as they would.

#include "acceptance.h"
#include "run_report.h"
#include "test_settings.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

namespace sample {
inline const std::string SMALL_LOAD = "5 kN";
/// A load that needs quoting in a CSV field.
inline const std::string QUOTED_LOAD = "10 kN, \"hold\"";
inline const std::string MISSING_TEXT = "no 270\u00B0 capture";

struct PlaneSpec {
    double eps_ax;
    double mag;
    double phi_deg;
    double percent;
    const char* class_name;
    double gauge_max;
    double gauge_max_percent;
};

inline Capture capture(int number, const std::string& time, const std::string& load, int orientation_deg,
                       long long frames, const PlaneSpec& a, const PlaneSpec& b,
                       ProbeEnd end = ProbeEnd::upright) {
    const auto figures = [](const PlaneSpec& p) {
        PlaneFigures f;
        f.result.eps_ax = p.eps_ax;
        f.result.eps_b_mag = p.mag;
        f.result.phi = p.phi_deg * std::numbers::pi / 180.0;
        f.result.eps_bx = p.mag * std::cos(f.result.phi);
        f.result.eps_by = p.mag * std::sin(f.result.phi);
        f.result.percent_bending = p.percent;
        f.class_name = p.class_name;
        f.measures = BendingMeasures{p.mag, p.percent, p.gauge_max, p.gauge_max_percent};
        return f;
    };
    Capture c;
    c.number = number;
    c.time = time;
    c.label = {load, orientation_deg, end};
    c.frames = frames;
    c.a = figures(a);
    c.b = figures(b);
    return c;
}

inline Separation complete(const std::string& load, const std::string& plane, int first, int second,
                           double axial_mean, BendingVector machine, const std::string& machine_class,
                           BendingVector specimen) {
    Separation s;
    s.load = load;
    s.plane = plane;
    s.pair = OrientationPair::deg_0_180;
    s.first_capture = first;
    s.second_capture = second;
    s.axial_mean = axial_mean;
    s.machine = machine;
    s.machine_class = machine_class;
    s.specimen = specimen;
    return s;
}

inline Separation missing(const std::string& load, const std::string& plane, int first) {
    constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
    Separation s;
    s.load = load;
    s.plane = plane;
    s.pair = OrientationPair::deg_90_270;
    s.missing = MISSING_TEXT;
    s.first_capture = first;
    s.axial_mean = NaN;
    s.machine = {NaN, NaN, NaN, NaN, NaN};
    s.specimen = {NaN, NaN, NaN, NaN, NaN};
    return s;
}

/// A capture's planes as their figures with a plain uncertainty: 0.5 on the axial strain and 0.3 on
/// each bending component (standard, strain units).
inline CaptureEstimate estimate_of(const Capture& c) {
    const auto plane = [](const BendingResult& r) {
        PlaneEstimate e;
        e.axial = r.eps_ax;
        e.x = r.eps_bx;
        e.y = r.eps_by;
        e.covariance = {{{0.25, 0.0, 0.0}, {0.0, 0.09, 0.0}, {0.0, 0.0, 0.09}}};
        return e;
    };
    return {c.number, plane(c.a.result), plane(c.b.result)};
}

/// A machine bending's uncertainty as given: U = 2 u of each percent; the largest gauge deviation's
/// percent from the vector's components.
inline MachineUncertainty uncertainty_of(const BendingVector& machine, double axial, double u_percent) {
    MachineUncertainty u;
    u.vector_percent = machine.percent;
    u.gauge_percent = 100.0 * std::max(std::fabs(machine.x), std::fabs(machine.y)) / std::fabs(axial);
    u.u_vector_percent = u_percent;
    u.u_gauge_percent = u_percent * 0.75;
    u.expanded_vector_percent = 2.0 * u.u_vector_percent;
    u.expanded_gauge_percent = 2.0 * u.u_gauge_percent;
    return u;
}

inline MachineUncertainty unknown_uncertainty() {
    constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
    return {NaN, NaN, NaN, NaN, NaN, NaN};
}

/// The report's plan and verdict against the shipped criterion `criterion` (0: 10 %, 2: 5 %) under
/// `plan`, from its own figures.
inline void judge(RunReport& r, RunPlan plan, std::size_t criterion,
                  DecisionRule rule = DecisionRule::simple_acceptance) {
    r.plan = plan_matrix(plan, r.captures);
    std::vector<MachineFigure> figures;
    for (std::size_t i = 0; i < r.separations.size(); ++i) {
        const Separation& s = r.separations[i];
        if (s.missing.empty())
            figures.push_back(
                {s.load, s.plane, pair_name(s.pair), s.axial_mean, s.machine, r.separation_uncertainties[i]});
    }
    for (std::size_t i = 0; i < r.inverted_separations.size(); ++i) {
        const HeightSeparation& s = r.inverted_separations[i];
        if (s.missing.empty())
            figures.push_back({s.load, height_name(s.height), inverted_pair_name(), s.axial_mean, s.machine,
                               r.inverted_uncertainties[i]});
    }
    r.acceptance = judge_acceptance(shipped_acceptance_criteria().at(criterion), rule, figures, r.plan);
}

/// The sample run. Verdict: captures "Class 10" from capture 3, plane B (4.45 % at 1600, percent
/// table); machine "Class 10" from the quoted load, plane A, 0/180 (5.11921 % at 1599.875).
inline RunReport report() {
    const Settings settings = test_settings();
    RunReport r;
    r.saved_at = "2026-12-15T21:45:07";
    r.facts = {"0.4.2-test", "/home/lab/Pr\u00FCfstand/alignment_config.yaml", 3, 49.9871};
    r.subject = {"Zwick Z250 (Halle 2)", "Probe E-17", "J\u00F6rg M\u00FCller", "PS-2291", "2027-03-31"};
    r.strain_unit = "\u00B5\u03B5";
    r.zero =
        Zero{{{1, 12.5}, {2, -3.25}, {3, 7.125}, {4, 0.0625}, {5, -101.75}, {6, 55.5}, {7, 2.375}, {8, -0.5}},
             250,
             "2026-12-15T21:30:02"};
    r.classes_axial_small = settings.ALIGNMENT_CLASSES_AXIAL_SMALL;
    r.classes_axial_big = settings.ALIGNMENT_CLASSES_AXIAL_BIG;
    r.out_of_class = settings.ALIGNMENT_OUT_OF_CLASS;

    r.captures = {
        capture(1, "2026-12-15T21:31:10", SMALL_LOAD, 0, 250,
                {812.345, 23.4567, 23.9, 2.88754, "Class 3", 21.0625, 2.59282},
                {798.12, 27.203, -61.4, 3.40838, "Class 3", 25.5, 3.19501}),
        capture(2, "2026-12-15T21:33:42", SMALL_LOAD, 180, 250,
                {815.5, 20.1, 21.3, 2.46475, "Class 3", 18.875, 2.31453},
                {801.9, 24.77, -58.2, 3.08891, "Class 3", 22.25, 2.77466}),
        capture(3, "2026-12-15T21:36:05", QUOTED_LOAD, 0, 500,
                {1601.25, 46.4363, -140.2, 2.9, "Class 3", 41.5, 2.59172},
                {1600, 71.2, 96.55, 4.45, "Class 10", 66.125, 4.13281}),
        capture(4, "2026-12-15T21:38:51", QUOTED_LOAD, 180, 500,
                {1598.5, 130.377, 44.6, 8.15621, "Class 10", 118.25, 7.39756},
                {1603.75, 69.9, 98.1, 4.3585, "Class 10", 64.5, 4.02182}),
        capture(5, "2026-12-15T21:41:17", QUOTED_LOAD, 90, 500,
                {1600.5, 88.8, -47.5, 5.54827, "Class 10", 80.0, 4.99844},
                {1601.0, 70.5, 5.25, 4.40350, "Class 10", 65.0, 4.05996}),
    };
    r.separations = {
        complete(SMALL_LOAD, "A", 1, 2, 813.9225, {1.5, 0.6, 1.61555, 21.8014, 0.198489}, "Class 3",
                 {20.3, 8.7, 21.7421, 23.1985, 2.67133}),
        complete(SMALL_LOAD, "B", 1, 2, 800.01, {0.7, -1.9, 2.02485, -69.7766, 0.253103}, "Class 3",
                 {12.4, -21.6, 24.9062, -60.1369, 3.11324}),
        complete(QUOTED_LOAD, "A", 3, 4, 1599.875, {-58.6, -57.0925, 81.8765, -135.75, 5.11768}, "Class 10",
                 {10.5, 14.25, 17.7005, 53.6156, 1.10637}),
        missing(QUOTED_LOAD, "A", 5),
        complete(QUOTED_LOAD, "B", 3, 4, 1601.875, {0.8125, 0.6, 1.01003, 36.4444, 0.0630530}, "Class 3",
                 {-9.0, 69.875, 70.4523, 97.3393, 4.39808}),
        missing(QUOTED_LOAD, "B", 5),
    };

    ClassJudgement worst_capture;
    worst_capture.class_name = "Class 10";
    worst_capture.rank = 1;
    worst_capture.percent_table = true;
    worst_capture.measure = 4.45;
    worst_capture.eps_ax = 1600;
    r.verdict.captures = worst_capture;
    r.verdict.capture_number = 3;
    r.verdict.capture_plane = "B";

    ClassJudgement worst_machine;
    worst_machine.class_name = "Class 10";
    worst_machine.rank = 1;
    worst_machine.percent_table = true;
    worst_machine.measure = 5.11768;
    worst_machine.eps_ax = 1599.875;
    r.verdict.machine = worst_machine;
    r.verdict.machine_load = QUOTED_LOAD;
    r.verdict.machine_plane = "A";
    r.verdict.machine_pair = OrientationPair::deg_0_180;

    for (const Capture& c : r.captures)
        r.estimates[c.number] = estimate_of(c);
    for (const Separation& s : r.separations)
        r.separation_uncertainties.push_back(
            s.missing.empty() ? uncertainty_of(s.machine, s.axial_mean, 0.0425) : unknown_uncertainty());
    judge(r, RunPlan::free, 0);
    return r;
}

/// The sample run judged against the fatigue tests' 5 %: its worst machine bending, 5.12 % (quoted
/// load, plane A, 0/180), fails it.
inline RunReport failing_report() {
    RunReport r = report();
    judge(r, RunPlan::free, 2);
    return r;
}

/// The sample run under the plan of four orientations: the quoted load lacks its 270° capture, the
/// small load its 90° and 270°.
inline RunReport incomplete_report() {
    RunReport r = report();
    judge(r, RunPlan::deg_0_90_180_270, 0);
    return r;
}

inline HeightSeparation height_separation(const std::string& load, Height height, int first, int second,
                                          double axial_mean, BendingVector machine,
                                          const std::string& machine_class, BendingVector specimen) {
    HeightSeparation h;
    h.load = load;
    h.height = height;
    h.plane = plane_inverted_at(height);
    h.first_capture = first;
    h.second_capture = second;
    h.axial_mean = axial_mean;
    h.machine = machine;
    h.machine_class = machine_class;
    h.specimen = specimen;
    return h;
}

/// The sample run with the quoted load also captured inverted at 0° (capture 6) and 180° (7), under
/// the plan of upright and inverted captures: the small load has no inverted capture.
inline RunReport inverted_report() {
    RunReport r = report();
    r.captures.push_back(capture(
        6, "2026-12-15T21:43:02", QUOTED_LOAD, 0, 500, {1599.0, 68.25, 99.0, 4.26839, "Class 10", 63.0, 3.94},
        {1602.5, 40.5, 135.9, 2.52730, "Class 3", 37.0, 2.30889}, ProbeEnd::inverted));
    r.captures.push_back(capture(7, "2026-12-15T21:44:30", QUOTED_LOAD, 180, 500,
                                 {1600.75, 72.0, 95.0, 4.49789, "Class 10", 66.5, 4.15430},
                                 {1601.25, 120.5, 40.1, 7.52537, "Class 10", 110.0, 6.86963},
                                 ProbeEnd::inverted));
    for (const Capture& c : r.captures)
        r.estimates[c.number] = estimate_of(c);
    r.inverted_separations = {
        height_separation(QUOTED_LOAD, Height::upper, 6, 7, 1601.875,
                          {-57.875, -58.125, 82.0257, -134.876, 5.12059}, "Class 10",
                          {-1.5, 64.5, 64.5174, 91.3322, 4.02762}),
        height_separation(QUOTED_LOAD, Height::lower, 6, 7, 1599.875,
                          {0.75, 0.5, 0.901388, 33.6901, 0.0563411}, "Class 3",
                          {-10.25, 70.0, 70.7465, 98.3303, 4.42201}),
    };
    r.inverted_uncertainties = {uncertainty_of(r.inverted_separations[0].machine, 1601.875, 0.0512),
                                uncertainty_of(r.inverted_separations[1].machine, 1599.875, 0.0388)};
    HeightBending upper;
    upper.load = QUOTED_LOAD;
    upper.height = Height::upper;
    upper.upright_first = 3;
    upper.upright_second = 4;
    upper.inverted_first = 6;
    upper.inverted_second = 7;
    upper.upright_axial = 1599.875;
    upper.inverted_axial = 1601.875;
    upper.axial_mean = 1600.875;
    upper.upright = r.separations[2].machine;
    upper.inverted = r.inverted_separations[0].machine;
    upper.mean = {-58.2375, -57.6088, 81.9191, -135.313, 5.11715};
    upper.mean_class = "Class 10";
    HeightBending lower = upper;
    lower.height = Height::lower;
    lower.upright_axial = 1601.875;
    lower.inverted_axial = 1599.875;
    lower.upright = r.separations[4].machine;
    lower.inverted = r.inverted_separations[1].machine;
    lower.mean = {0.78125, 0.55, 0.955421, 35.1479, 0.0596439};
    lower.mean_class = "Class 3";
    r.heights = {upper, lower};
    r.height_uncertainties = {uncertainty_of(upper.mean, upper.axial_mean, 0.0331),
                              uncertainty_of(lower.mean, lower.axial_mean, 0.0297)};
    judge(r, RunPlan::upright_inverted_0_180, 0);
    return r;
}

/// A run saved before anything was captured or zeroed.
inline RunReport empty_report() {
    RunReport r = report();
    r.zero.reset();
    r.captures.clear();
    r.separations.clear();
    r.verdict = Verdict{};
    r.estimates.clear();
    r.separation_uncertainties.clear();
    judge(r, RunPlan::free, 0);
    return r;
}
} // namespace sample
