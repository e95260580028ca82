/*
 * Turns a run's captures into the figures and judgements of its report. separate picks the latest
 * upright capture per load and orientation, and separation splits each opposite pair into the
 * frame's bending and the probe's own. verdict_of then walks the captures and the complete
 * separations for the worst class, sending each through judge_bending so that all are measured
 * alike. make_report runs these steps in order and adds the uncertainties, the inverted pairs, the
 * plan and the acceptance, with later steps reading what earlier ones stored in the report.
 */
#include "run_report.h"

#include "angle_units.h"
#include "classify_alignment.h"

#include <cmath>
#include <cstddef>
#include <iterator>
#include <limits>
#include <map>
#include <string>
#include <utility>

namespace {
// Marks figures that could not be worked out. NaN compares unequal even to itself, so a
// separation's missing text, not a comparison, tells whether its figures hold.
constexpr double NOT_A_NUMBER = std::numeric_limits<double>::quiet_NaN();

struct Vec {
    double x = 0.0;
    double y = 0.0;
};

// The percent is taken against the axial strain passed in, so a caller must give the mean that
// belongs to the same pair. For (3, 4) the magnitude is 5 and the direction about 53.1°.
BendingVector bending_vector(Vec v, double axial) {
    BendingVector b;
    b.x = v.x;
    b.y = v.y;
    b.mag = std::hypot(v.x, v.y);
    b.phi_deg = degrees_from_radians(std::atan2(v.y, v.x));
    b.percent = percent_of(b.mag, axial);
    return b;
}

BendingVector nan_vector() {
    return {NOT_A_NUMBER, NOT_A_NUMBER, NOT_A_NUMBER, NOT_A_NUMBER, NOT_A_NUMBER};
}

/// `v` turned counter-clockwise by 90°. 0.0 - y rather than -y, so that a zero vector stays (+0, +0)
/// and its direction reads 0°, not 180° (atan2(+0, -0) is 180°).
Vec turned_by_90(Vec v) {
    return {0.0 - v.y, v.x};
}

Vec bending_of(const BendingResult& r) {
    return {r.eps_bx, r.eps_by};
}

const BendingResult& plane_result(const Capture& capture, const std::string& plane) {
    return plane == "A" ? capture.a.result : capture.b.result;
}

/// Whether `candidate` is strictly worse than `standing`: out of class is worse than any row, and
/// two out-of-class judgements tie whatever their tables' sizes; else the lower row is worse.
bool worse(const ClassJudgement& candidate, const ClassJudgement& standing) {
    if (candidate.out_of_class || standing.out_of_class)
        return candidate.out_of_class && !standing.out_of_class;
    // A larger rank is a lower row. Equal ranks return false, which lets the first one found stand
    // in verdict_of.
    return candidate.rank > standing.rank;
}

/// The latest capture (highest number) per orientation of one load.
using LatestByOrientation = std::map<int, const Capture*>;

// A pair lacking a capture still gives a record, with the reason in missing, NaN figures and an
// empty class, so the report can say what is lacking. The number of a capture that is there is
// kept even then.
Separation separation(const std::string& load, const std::string& plane, OrientationPair pair,
                      const LatestByOrientation& latest, const Settings& settings) {
    const int first_deg = pair == OrientationPair::deg_0_180 ? 0 : 90;
    const int second_deg = first_deg + 180;
    const auto find = [&](int deg) -> const Capture* {
        const auto found = latest.find(deg);
        return found == latest.end() ? nullptr : found->second;
    };
    const Capture* first = find(first_deg);
    const Capture* second = find(second_deg);

    Separation s;
    s.load = load;
    s.plane = plane;
    s.pair = pair;
    s.first_capture = first != nullptr ? first->number : 0;
    s.second_capture = second != nullptr ? second->number : 0;
    if (first == nullptr || second == nullptr) {
        const std::string first_name = std::to_string(first_deg) + "°";
        const std::string second_name = std::to_string(second_deg) + "°";
        if (first == nullptr && second == nullptr)
            s.missing = "no " + first_name + " and no " + second_name + " capture";
        else
            s.missing = "no " + (first == nullptr ? first_name : second_name) + " capture";
        s.axial_mean = NOT_A_NUMBER;
        s.machine = nan_vector();
        s.specimen = nan_vector();
        return s;
    }

    const BendingResult& r1 = plane_result(*first, plane);
    const BendingResult& r2 = plane_result(*second, plane);
    s.axial_mean = (r1.eps_ax + r2.eps_ax) / 2.0;
    // With x components of 30 at the first orientation and -10 at the second, the frame's is (30 +
    // 10) / 2 = 20 and the probe's (30 - 10) / 2 = 10; 20 + 10 and -20 + 10 give the readings
    // back.
    const Vec b1 = bending_of(r1);
    const Vec b2 = bending_of(r2);
    // The frame's bending flips sign between opposite orientations, the probe's own stays: the half
    // difference is the frame's (as the probe at the first orientation sees it), the half sum the probe's.
    Vec machine{(b1.x - b2.x) / 2.0, (b1.y - b2.y) / 2.0};
    const Vec specimen{(b1.x + b2.x) / 2.0, (b1.y + b2.y) / 2.0};
    // A probe turned by 90° sees the frame's vector turned by -90°; turn it back into the gauge
    // coordinates at 0°. The probe's own bending is in gauge coordinates whatever the orientation.
    if (pair == OrientationPair::deg_90_270)
        machine = turned_by_90(machine);
    // For 90/270, a frame vector (10, 0) is read as (0, -10) by the turned probe, and turned_by_90
    // has brought it back to (10, 0) by now, so both pairs state the frame's bending in the same
    // coordinates.
    s.machine = bending_vector(machine, s.axial_mean);
    s.specimen = bending_vector(specimen, s.axial_mean);
    s.machine_class = judge_bending(s.axial_mean, s.machine.mag, s.machine.percent, settings).class_name;
    return s;
}

} // namespace

std::string pair_name(OrientationPair pair) {
    return pair == OrientationPair::deg_0_180 ? "0/180" : "90/270";
}

std::vector<Separation> separate(const std::vector<Capture>& captures, const Settings& settings) {
    // Loads in the order first captured, each with its latest capture per orientation.
    std::vector<std::pair<std::string, LatestByOrientation>> loads;
    for (const Capture& capture : captures) {
        // Pairs with the probe inverted are separated per height (inverted_separation.h).
        if (capture.label.end != ProbeEnd::upright)
            continue;
        // A linear search through a vector keeps the loads in the order first captured; a map
        // keyed by load would sort them by text.
        auto load = loads.begin();
        while (load != loads.end() && load->first != capture.label.load)
            ++load;
        if (load == loads.end()) {
            loads.emplace_back(capture.label.load, LatestByOrientation{});
            load = std::prev(loads.end());
        }
        // operator[] adds a null pointer for an orientation not seen before. The stored pointers
        // aim into captures, which must stay unchanged until the separations are built; those copy
        // out numbers and figures and keep no pointer.
        const Capture*& latest = load->second[capture.label.orientation_deg];
        if (latest == nullptr || capture.number > latest->number)
            latest = &capture;
    }

    std::vector<Separation> separations;
    for (const auto& [load, latest] : loads) {
        const bool has_90_270 = latest.contains(90) || latest.contains(270);
        for (const char* plane : {"A", "B"}) {
            // The 0/180 pair is listed even when incomplete, while 90/270 appears only once one of
            // its captures exists. A load with 90° alone therefore gets two incomplete records per
            // plane.
            separations.push_back(separation(load, plane, OrientationPair::deg_0_180, latest, settings));
            if (has_90_270)
                separations.push_back(separation(load, plane, OrientationPair::deg_90_270, latest, settings));
        }
    }
    return separations;
}

// The measure and the axial strain it was judged at are kept beside the class, so that the choice
// of table and row can be retraced from the judgement alone.
ClassJudgement judge_bending(double eps_ax, double mag, double percent, const Settings& settings) {
    const double measure = alignment_measure(eps_ax, mag, percent);
    ClassVerdict verdict =
        classify_alignment(measure, eps_ax, settings.ALIGNMENT_CLASSES_AXIAL_SMALL,
                           settings.ALIGNMENT_CLASSES_AXIAL_BIG, settings.ALIGNMENT_OUT_OF_CLASS);
    ClassJudgement j;
    j.class_name = std::move(verdict.name);
    j.rank = verdict.rank;
    j.out_of_class = verdict.out_of_class;
    j.percent_table = verdict.percent_table;
    j.measure = measure;
    j.eps_ax = eps_ax;
    return j;
}

Verdict verdict_of(const std::vector<Capture>& captures, const std::vector<Separation>& separations,
                   const Settings& settings) {
    Verdict verdict;
    for (const Capture& capture : captures) {
        for (const char* plane : {"A", "B"}) {
            const BendingResult& r = plane_result(capture, plane);
            ClassJudgement j = judge_bending(r.eps_ax, r.eps_b_mag, r.percent_bending, settings);
            // The optional is empty until the first judgement, so that one is taken whatever its
            // class; later ones must be strictly worse.
            if (!verdict.captures || worse(j, *verdict.captures)) {
                verdict.captures = std::move(j);
                verdict.capture_number = capture.number;
                verdict.capture_plane = plane;
            }
        }
    }
    for (const Separation& s : separations) {
        // An incomplete separation holds NaN figures, which give no meaningful class.
        if (!s.missing.empty())
            continue;
        ClassJudgement j = judge_bending(s.axial_mean, s.machine.mag, s.machine.percent, settings);
        if (!verdict.machine || worse(j, *verdict.machine)) {
            verdict.machine = std::move(j);
            verdict.machine_load = s.load;
            verdict.machine_plane = s.plane;
            verdict.machine_pair = s.pair;
        }
    }
    return verdict;
}

RunReport make_report(const std::string& saved_at, const RunFacts& facts, const RunSubject& subject,
                      const std::optional<Zero>& zero, const std::vector<Capture>& captures,
                      const Settings& settings, const RunChoices& choices) {
    RunReport report;
    report.saved_at = saved_at;
    report.facts = facts;
    report.subject = subject;
    report.zero = zero;
    report.classes_axial_small = settings.ALIGNMENT_CLASSES_AXIAL_SMALL;
    report.classes_axial_big = settings.ALIGNMENT_CLASSES_AXIAL_BIG;
    report.out_of_class = settings.ALIGNMENT_OUT_OF_CLASS;
    report.captures = captures;
    report.separations = separate(captures, settings);
    report.verdict = verdict_of(captures, report.separations, settings);

    report.strain_unit = settings.STRAIN_UNIT;
    report.estimates = capture_estimates(captures, settings);
    for (const Separation& s : report.separations)
        report.separation_uncertainties.push_back(machine_uncertainty(s, report.estimates));
    report.inverted_separations = separate_inverted(captures, settings);
    for (const HeightSeparation& s : report.inverted_separations)
        report.inverted_uncertainties.push_back(machine_uncertainty(s, report.estimates));
    report.heights = bending_per_height(captures, settings);
    for (const HeightBending& h : report.heights)
        report.height_uncertainties.push_back(machine_uncertainty(h, report.estimates));
    report.plan = plan_matrix(choices.plan, captures);
    const std::vector<AcceptanceCriterion> criteria =
        settings.ACCEPTANCE_CRITERIA.empty() ? shipped_acceptance_criteria() : settings.ACCEPTANCE_CRITERIA;
    // An index past the end falls back to the first criterion: with two configured, index 5 takes
    // criteria[0].
    const AcceptanceCriterion& criterion =
        criteria[choices.criterion < criteria.size() ? choices.criterion : 0];
    // This reads the separations, the estimates and the plan from the report, so it has to follow
    // the steps that fill them.
    report.acceptance = judge_acceptance(
        criterion, settings.DECISION_RULE,
        machine_figures(report.separations, report.inverted_separations, report.estimates), report.plan);
    return report;
}
