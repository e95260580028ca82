/*
 * Separates the bending of the machine from the bending that turns with the probe, for runs that
 * include inverted captures. Captures are grouped by load, the latest one at each needed position
 * is taken, and 0°/180° pairs are split into half difference and half sum. separate_inverted
 * reports the inverted pair alone, while bending_per_height also averages it with the upright pair
 * at the same height. Inverted machine vectors are mirrored first, so that both ends share the
 * upright probe's directions. Figures that lack a capture are NaN, with a text naming what is
 * missing.
 */
#include "inverted_separation.h"

#include "capture_positions.h"

#include <cmath>
#include <limits>

namespace {
constexpr double NOT_A_NUMBER = std::numeric_limits<double>::quiet_NaN();

constexpr Position UPRIGHT_0{ProbeEnd::upright, 0};
constexpr Position UPRIGHT_180{ProbeEnd::upright, 180};
constexpr Position INVERTED_0{ProbeEnd::inverted, 0};
constexpr Position INVERTED_180{ProbeEnd::inverted, 180};

using Vec = PlaneVector;

// Any name other than "A" selects plane B.
const BendingResult& plane_result(const Capture& capture, const std::string& plane) {
    return plane == "A" ? capture.a.result : capture.b.result;
}

std::string plane_upright_at(Height height) {
    return height == Height::upper ? "A" : "B";
}

/// A plane's 0/180 pair: the half difference and half sum of its bending vectors, and its mean axial strain.
struct PairParts {
    Vec half_difference;
    Vec half_sum;
    double axial = NOT_A_NUMBER;
};

// Turning the probe by 180° reverses a machine-fixed bending in gauge coordinates, while bending
// that turns with the probe keeps its sign. The half difference therefore holds the machine's part
// and the half sum the probe's. With eps_bx of 30 at 0° and 10 at 180°, the machine's part is 10
// and the other 20. The order matters: swapping the captures flips the machine's sign.
PairParts pair_parts(const Capture& first, const Capture& second, const std::string& plane) {
    const BendingResult& r1 = plane_result(first, plane);
    const BendingResult& r2 = plane_result(second, plane);
    return {{(r1.eps_bx - r2.eps_bx) / 2.0, (r1.eps_by - r2.eps_by) / 2.0},
            {(r1.eps_bx + r2.eps_bx) / 2.0, (r1.eps_by + r2.eps_by) / 2.0},
            (r1.eps_ax + r2.eps_ax) / 2.0};
}

/// The inverted probe's gauges read a machine vector (x, y) as (x, -y), and back. 0.0 - y keeps a zero
/// vector (+0, +0), so its direction reads 0°.
Vec mirrored(Vec v) {
    return {v.x, 0.0 - v.y};
}

// 0 can stand for no capture because capture numbers begin at 1.
int number_of(const Capture* capture) {
    return capture != nullptr ? capture->number : 0;
}

// The names come out in the order given, which sets their order in the operator's text.
std::vector<std::string> missing_names(std::initializer_list<std::pair<Position, const Capture*>> wanted) {
    std::vector<std::string> names;
    for (const auto& [position, capture] : wanted)
        if (capture == nullptr)
            names.push_back(position_name(position));
    return names;
}

bool has_inverted(const LoadCaptures& load) {
    for (const auto& [position, captures] : load.by_position)
        if (position.end == ProbeEnd::inverted)
            return true;
    return false;
}

HeightSeparation height_separation(const LoadCaptures& load, Height height, const Settings& settings) {
    const Capture* first = load.latest(INVERTED_0);
    const Capture* second = load.latest(INVERTED_180);
    HeightSeparation s;
    s.load = load.load;
    s.height = height;
    s.plane = plane_inverted_at(height);
    s.first_capture = number_of(first);
    s.second_capture = number_of(second);
    s.missing = no_capture_text(missing_names({{INVERTED_0, first}, {INVERTED_180, second}}));
    // Both captures are needed from here on, as the pointers are dereferenced below. The early
    // return leaves the class unjudged.
    if (!s.missing.empty()) {
        s.axial_mean = NOT_A_NUMBER;
        s.machine = nan_vector();
        s.specimen = nan_vector();
        return s;
    }
    const PairParts parts = pair_parts(*first, *second, s.plane);
    s.axial_mean = parts.axial;
    // Only the machine's vector is mirrored; the specimen's stays in the probe's own gauge
    // coordinates, since it turns with the probe.
    s.machine = bending_vector(mirrored(parts.half_difference), s.axial_mean);
    s.specimen = bending_vector(parts.half_sum, s.axial_mean);
    s.machine_class = judge_bending(s.axial_mean, s.machine.mag, s.machine.percent, settings).class_name;
    return s;
}

HeightBending height_bending(const LoadCaptures& load, Height height, const Settings& settings) {
    const Capture* u0 = load.latest(UPRIGHT_0);
    const Capture* u180 = load.latest(UPRIGHT_180);
    const Capture* i0 = load.latest(INVERTED_0);
    const Capture* i180 = load.latest(INVERTED_180);
    HeightBending h;
    h.load = load.load;
    h.height = height;
    h.upright_first = number_of(u0);
    h.upright_second = number_of(u180);
    h.inverted_first = number_of(i0);
    h.inverted_second = number_of(i180);
    h.missing = no_capture_text(
        missing_names({{UPRIGHT_0, u0}, {UPRIGHT_180, u180}, {INVERTED_0, i0}, {INVERTED_180, i180}}));

    // Each end is worked out from its own pair, so a complete upright pair still gives its figures
    // when an inverted capture is missing. Only the mean needs all four.
    Vec upright{NOT_A_NUMBER, NOT_A_NUMBER};
    Vec inverted{NOT_A_NUMBER, NOT_A_NUMBER};
    h.upright_axial = NOT_A_NUMBER;
    h.inverted_axial = NOT_A_NUMBER;
    h.upright = nan_vector();
    h.inverted = nan_vector();
    if (u0 != nullptr && u180 != nullptr) {
        const PairParts parts = pair_parts(*u0, *u180, plane_upright_at(height));
        upright = parts.half_difference;
        h.upright_axial = parts.axial;
        h.upright = bending_vector(upright, h.upright_axial);
    }
    if (i0 != nullptr && i180 != nullptr) {
        // The other plane is read here than for the upright pair, because inverting the probe
        // brings that plane to this height.
        const PairParts parts = pair_parts(*i0, *i180, plane_inverted_at(height));
        inverted = mirrored(parts.half_difference);
        h.inverted_axial = parts.axial;
        h.inverted = bending_vector(inverted, h.inverted_axial);
    }
    if (!h.missing.empty()) {
        h.axial_mean = NOT_A_NUMBER;
        h.mean = nan_vector();
        return h;
    }
    h.axial_mean = (h.upright_axial + h.inverted_axial) / 2.0;
    // Components are averaged, not lengths, so directions count: (10, 0) and (0, 10) give (5, 5),
    // of length 7.07 rather than 10.
    h.mean = bending_vector({(upright.x + inverted.x) / 2.0, (upright.y + inverted.y) / 2.0}, h.axial_mean);
    h.mean_class = judge_bending(h.axial_mean, h.mean.mag, h.mean.percent, settings).class_name;
    return h;
}
} // namespace

std::string height_name(Height height) {
    return height == Height::upper ? "upper" : "lower";
}

std::string inverted_pair_name() {
    return "0/180 inverted";
}

std::string plane_inverted_at(Height height) {
    return height == Height::upper ? "B" : "A";
}

std::vector<HeightSeparation> separate_inverted(const std::vector<Capture>& captures,
                                                const Settings& settings) {
    std::vector<HeightSeparation> rows;
    for (const LoadCaptures& load : captures_by_load(captures)) {
        // A load with upright captures only gets no rows, whereas a single inverted capture is
        // enough for both heights to appear, with the gaps named.
        if (!has_inverted(load))
            continue;
        for (const Height height : {Height::upper, Height::lower})
            rows.push_back(height_separation(load, height, settings));
    }
    return rows;
}

std::vector<HeightBending> bending_per_height(const std::vector<Capture>& captures,
                                              const Settings& settings) {
    std::vector<HeightBending> rows;
    for (const LoadCaptures& load : captures_by_load(captures)) {
        if (!has_inverted(load))
            continue;
        for (const Height height : {Height::upper, Height::lower})
            rows.push_back(height_bending(load, height, settings));
    }
    return rows;
}
