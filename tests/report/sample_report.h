#pragma once
// A finished run's report built by hand, as make_report would hand it over: two loads, five captures,
// four complete separations and two with a missing capture (the quoted load has no 270° capture), and the
// verdict over them. The figures are plausible, not recomputed; the writers only lay them out, so any figures
// will do, but the classes follow the test settings' tables (Class 3 up to 30 / 3 %, Class 10 up to 100 / 10
// %).

#include "run_report.h"
#include "test_settings.h"

#include <cmath>
#include <limits>
#include <numbers>
#include <string>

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
                       long long frames, const PlaneSpec& a, const PlaneSpec& b) {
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
    c.label = {load, orientation_deg};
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

/// The sample run. Verdict: captures "Class 10" from capture 3, plane B (4.45 % at 1600, percent
/// table); machine "Class 10" from the quoted load, plane A, 0/180 (5.11921 % at 1599.875).
inline RunReport report() {
    const Settings settings = test_settings();
    RunReport r;
    r.saved_at = "2026-12-15T21:45:07";
    r.facts = {"0.4.2-test", "/home/lab/Pr\u00FCfstand/alignment_config.yaml", 3, 49.9871};
    r.subject = {"Zwick Z250 (Halle 2)", "Probe E-17", "J\u00F6rg M\u00FCller"};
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
    return r;
}

/// A run saved before anything was captured or zeroed.
inline RunReport empty_report() {
    RunReport r = report();
    r.zero.reset();
    r.captures.clear();
    r.separations.clear();
    r.verdict = Verdict{};
    return r;
}
} // namespace sample
