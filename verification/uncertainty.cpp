/*
 * Carries the scatter of averaged channels through to the uncertainty of a machine bending's two
 * percents. Captures first become plane estimates, the figures (axial, x, y) with their
 * covariance, and captures repeated at one load and position then have their common spread added.
 * A separation is written as a list of weighted linear maps, one per capture, which propagate sums
 * before it takes the slopes of the percents. The estimates must therefore be made first; an
 * unknown variance or a capture without an estimate travels on as NaN, not as 0.
 */
#include "uncertainty.h"

#include "capture_positions.h"
#include "larger_of.h"
#include "section_results.h"

#include <cmath>
#include <cstddef>
#include <limits>
#include <string>
#include <utility>

namespace {
constexpr double NOT_A_NUMBER = std::numeric_limits<double>::quiet_NaN();
constexpr double EPS_MIN = 1e-6; // the floor of the percent's divisor, as axial_bending's default

using Mat3 = std::array<std::array<double, 3>, 3>;
using Vec3 = std::array<double, 3>;

/// A map of (axial, x, y): the axial strain weighted by `axial`, the bending vector through `bending`.
Mat3 map_of(double axial, const std::array<std::array<double, 2>, 2>& bending) {
    return {{{axial, 0.0, 0.0}, {0.0, bending[0][0], bending[0][1]}, {0.0, bending[1][0], bending[1][1]}}};
}

/// `weight` times the bending as it is, turned back by 90° (a 90/270 pair), or mirrored (inverted).
enum class Turn { none, by_90, mirrored };

// The axial strain has a weight of its own because a pair averages it while it subtracts the
// bending: the second capture comes in with axial weight 0.5 and bending weight -0.5.
Mat3 term_map(double axial_weight, double weight, Turn turn) {
    switch (turn) {
    case Turn::by_90: // (x, y) -> (-y, x)
        // Rows are the outputs, columns the inputs: with weight 0.5 a bending of (4, 2) becomes
        // (-1, 2).
        return map_of(axial_weight, {{{0.0, -weight}, {weight, 0.0}}});
    case Turn::mirrored: // (x, y) -> (x, -y)
        return map_of(axial_weight, {{{weight, 0.0}, {0.0, -weight}}});
    case Turn::none:
        break;
    }
    return map_of(axial_weight, {{{weight, 0.0}, {0.0, weight}}});
}

struct Term {
    int capture = 0;
    std::string plane;
    Mat3 map{};
};

/// A pair's terms: the mean axial strain, the half difference of the bending turned as `turn` says.
std::vector<Term> pair_terms(int first, int second, const std::string& plane, Turn turn, double scale = 1.0) {
    // With scale 1 and no turn, figures (1000, 30, 10) and (1020, 10, 20) give (1010, 10, -5).
    return {{first, plane, term_map(scale / 2.0, scale / 2.0, turn)},
            {second, plane, term_map(scale / 2.0, -scale / 2.0, turn)}};
}

const PlaneEstimate& plane_of(const CaptureEstimate& estimate, const std::string& plane) {
    return plane == "A" ? estimate.a : estimate.b;
}

double percent_of(double part, double axial) {
    // The floor keeps the quotient finite at an axial strain of 0, and the absolute value keeps a
    // negative axial strain from turning the percent negative: 10 on -1000 is 1 percent.
    return 100.0 * part / larger_of(std::fabs(axial), EPS_MIN);
}

double variance_along(const Vec3& gradient, const Mat3& covariance) {
    double variance = 0.0;
    for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t j = 0; j < 3; ++j)
            variance += gradient[i] * covariance[i][j] * gradient[j];
    return variance;
}

/// Sign of a nonzero axial strain; the percent's divisor |axial| grows with it.
double sign_of(double v) {
    return v < 0.0 ? -1.0 : 1.0;
}

/// Standard uncertainty of the bending vector's length and of its percent of |axial|.
std::pair<double, double> magnitude_uncertainty(const Vec3& v, const Mat3& c) {
    const double mag = std::hypot(v[1], v[2]);
    const double divisor = larger_of(std::fabs(v[0]), EPS_MIN);
    // Handled apart because the direction cosines below would be 0 / 0. The axial strain drops
    // out, since its slope is proportional to the bending.
    if (mag == 0.0) {
        const double u_mag = std::sqrt(c[1][1] + c[2][2]);
        return {u_mag, 100.0 * u_mag / divisor};
    }
    const Vec3 of_mag{0.0, v[1] / mag, v[2] / mag};
    // Slope of mag / |axial| by the axial strain: at axial 1000 and mag 50 it is -0.00005, so an
    // axial uncertainty of 2 alone contributes 0.01 percent. Below the floor the divisor is
    // constant and the slope is 0.
    const double axial_slope = std::fabs(v[0]) < EPS_MIN ? 0.0 : -mag * sign_of(v[0]) / (divisor * divisor);
    const Vec3 of_percent{100.0 * axial_slope, 100.0 * of_mag[1] / divisor, 100.0 * of_mag[2] / divisor};
    return {std::sqrt(variance_along(of_mag, c)), std::sqrt(variance_along(of_percent, c))};
}

/// Standard uncertainty of max(|x|, |y|) in percent of |axial|: through the larger component (on a tie
/// the one with the larger variance).
double gauge_uncertainty(const Vec3& v, const Mat3& c) {
    const double divisor = larger_of(std::fabs(v[0]), EPS_MIN);
    const bool along_x =
        std::fabs(v[1]) > std::fabs(v[2]) || (std::fabs(v[1]) == std::fabs(v[2]) && c[1][1] >= c[2][2]);
    const std::size_t i = along_x ? 1 : 2;
    const double largest = std::fabs(v[i]);
    const double axial_slope =
        std::fabs(v[0]) < EPS_MIN ? 0.0 : -largest * sign_of(v[0]) / (divisor * divisor);
    Vec3 gradient{100.0 * axial_slope, 0.0, 0.0};
    // The sign of the component matters although the variance is a square: it decides whether the
    // covariance with the axial strain adds to the result or reduces it.
    gradient[i] = 100.0 * (v[i] < 0.0 ? -1.0 : 1.0) / divisor;
    return std::sqrt(variance_along(gradient, c));
}

MachineUncertainty nan_uncertainty() {
    return {NOT_A_NUMBER, NOT_A_NUMBER, NOT_A_NUMBER, NOT_A_NUMBER, NOT_A_NUMBER, NOT_A_NUMBER};
}

// Forms the percents from the summed figures, not from single captures. The terms have to name
// different captures: one that occurred twice would be correlated with itself, which the plain sum
// of M C M^T leaves out.
MachineUncertainty propagate(const std::vector<Term>& terms,
                             const std::map<int, CaptureEstimate>& estimates) {
    Vec3 value{};
    Mat3 covariance{};
    for (const Term& term : terms) {
        const auto found = estimates.find(term.capture);
        if (found == estimates.end())
            return nan_uncertainty();
        const PlaneEstimate& p = plane_of(found->second, term.plane);
        const Vec3 in{p.axial, p.x, p.y};
        const Mat3& m = term.map;
        for (std::size_t i = 0; i < 3; ++i)
            for (std::size_t j = 0; j < 3; ++j)
                value[i] += m[i][j] * in[j];
        // covariance += M C M^T; captures are independent of each other.
        for (std::size_t i = 0; i < 3; ++i)
            for (std::size_t j = 0; j < 3; ++j)
                for (std::size_t k = 0; k < 3; ++k)
                    for (std::size_t l = 0; l < 3; ++l)
                        covariance[i][j] += m[i][k] * p.covariance[k][l] * m[j][l];
    }
    MachineUncertainty u;
    u.vector_percent = percent_of(std::hypot(value[1], value[2]), value[0]);
    u.gauge_percent = percent_of(larger_of(std::fabs(value[1]), std::fabs(value[2])), value[0]);
    u.u_vector_percent = magnitude_uncertainty(value, covariance).second;
    u.u_gauge_percent = gauge_uncertainty(value, covariance);
    u.expanded_vector_percent = COVERAGE_FACTOR * u.u_vector_percent;
    u.expanded_gauge_percent = COVERAGE_FACTOR * u.u_gauge_percent;
    return u;
}

/// The variance of a channel's mean from its scatter; NaN when its effective count is not known.
double mean_variance(const ChannelAverage& average) {
    // The negated comparison catches NaN along with 0 and negative counts.
    if (!(average.effective_frames > 0.0))
        return NOT_A_NUMBER;
    // A standard deviation of 4 over 100 effective frames gives 0.16, a standard uncertainty of
    // 0.4.
    return average.std_dev * average.std_dev / average.effective_frames;
}

PlaneEstimate plane_estimate(const Capture& capture, const std::string& plane, const ChannelMap& variances,
                             const Settings& settings) {
    const BendingResult& r = plane == "A" ? capture.a.result : capture.b.result;
    // The variances are keyed by channel like measured values, so the section map's lookup serves
    // for them too and throws SectionMapError when a gauge is missing.
    const std::array<double, 4> v =
        section_gauges(settings.SECTION_MAP, plane, variances); // e0 e90 e180 e270
    PlaneEstimate e;
    e.axial = r.eps_ax;
    e.x = r.eps_bx;
    e.y = r.eps_by;
    // axial = (e0 + e90 + e180 + e270) / 4, x = (e0 - e180) / 2, y = (e90 - e270) / 2.
    e.covariance[0][0] = (v[0] + v[1] + v[2] + v[3]) / 16.0;
    e.covariance[1][1] = (v[0] + v[2]) / 4.0;
    e.covariance[2][2] = (v[1] + v[3]) / 4.0;
    // e0 enters the axial strain with 1/4 and x with 1/2, e180 with 1/4 and -1/2, hence the
    // eighths. Variances of 4 and 2 give 0.25; equal ones cancel. x and y share no gauge, so their
    // covariance stays 0.
    e.covariance[0][1] = e.covariance[1][0] = (v[0] - v[2]) / 8.0;
    e.covariance[0][2] = e.covariance[2][0] = (v[1] - v[3]) / 8.0;
    return e;
}

Vec3 figures_of(const PlaneEstimate& e) {
    return {e.axial, e.x, e.y};
}

/// The spread of repeated captures beyond their own scatter, added to each of them.
void add_repeat_spread(std::vector<CaptureEstimate*>& repeats) {
    // At least two repeats are needed, as the spread divides by n - 1; the caller skips shorter
    // lists.
    const double n = static_cast<double>(repeats.size());
    for (PlaneEstimate CaptureEstimate::*plane : {&CaptureEstimate::a, &CaptureEstimate::b}) {
        for (std::size_t i = 0; i < 3; ++i) {
            double mean = 0.0;
            double within = 0.0;
            for (const CaptureEstimate* r : repeats) {
                mean += figures_of(r->*plane)[i] / n;
                within += (r->*plane).covariance[i][i] / n;
            }
            double spread = 0.0;
            for (const CaptureEstimate* r : repeats) {
                const double d = figures_of(r->*plane)[i] - mean;
                spread += d * d / (n - 1.0);
            }
            const double between = spread - within;
            // Axial strains 1000, 1004 and 1008 with variances of 1 each have a spread of 16, so
            // 15 is added to each capture. NaN is tested for first so that an unknown scatter
            // isn't taken for no extra spread.
            const double added = std::isnan(between) ? NOT_A_NUMBER : larger_of(between, 0.0);
            // Changed only after all repeats were read for this figure, and only on the diagonal,
            // so the next figure still sees its own unaltered variances.
            for (CaptureEstimate* r : repeats)
                (r->*plane).covariance[i][i] += added;
        }
    }
}
} // namespace

PlaneUncertainty plane_uncertainty(const PlaneEstimate& estimate) {
    const Vec3 v = figures_of(estimate);
    const Mat3& c = estimate.covariance;
    const auto [u_mag, u_percent] = magnitude_uncertainty(v, c);
    return {std::sqrt(c[0][0]), std::sqrt(c[1][1]), std::sqrt(c[2][2]), u_mag, u_percent};
}

CaptureEstimate scatter_estimate(const Capture& capture, const Settings& settings) {
    ChannelMap variances;
    for (const auto& [channel, average] : capture.channels)
        variances[channel] = mean_variance(average);
    return {capture.number, plane_estimate(capture, "A", variances, settings),
            plane_estimate(capture, "B", variances, settings)};
}

std::map<int, CaptureEstimate> capture_estimates(const std::vector<Capture>& captures,
                                                 const Settings& settings) {
    // Each capture needs its estimate before any spread is added, since the second pass looks them
    // up by number. Numbers must be unique, or a later capture would replace an earlier one's
    // estimate.
    std::map<int, CaptureEstimate> estimates;
    for (const Capture& capture : captures)
        estimates[capture.number] = scatter_estimate(capture, settings);
    for (const LoadCaptures& load : captures_by_load(captures)) {
        for (const auto& [position, list] : load.by_position) {
            if (list.size() < 2)
                continue;
            std::vector<CaptureEstimate*> repeats;
            for (const Capture* capture : list)
                repeats.push_back(&estimates.at(capture->number));
            add_repeat_spread(repeats);
        }
    }
    return estimates;
}

MachineUncertainty machine_uncertainty(const Separation& separation,
                                       const std::map<int, CaptureEstimate>& estimates) {
    if (!separation.missing.empty())
        return nan_uncertainty();
    const Turn turn = separation.pair == OrientationPair::deg_90_270 ? Turn::by_90 : Turn::none;
    return propagate(pair_terms(separation.first_capture, separation.second_capture, separation.plane, turn),
                     estimates);
}

MachineUncertainty machine_uncertainty(const HeightSeparation& separation,
                                       const std::map<int, CaptureEstimate>& estimates) {
    if (!separation.missing.empty())
        return nan_uncertainty();
    return propagate(
        pair_terms(separation.first_capture, separation.second_capture, separation.plane, Turn::mirrored),
        estimates);
}

MachineUncertainty machine_uncertainty(const HeightBending& bending,
                                       const std::map<int, CaptureEstimate>& estimates) {
    if (!bending.missing.empty())
        return nan_uncertainty();
    const std::string upright_plane = bending.height == Height::upper ? "A" : "B";
    // Each capture gets an axial weight of 0.25 and a bending weight of 0.25 or -0.25. Machine
    // bendings of 10 upright and 14 inverted thus average to 12, and with four equally uncertain
    // captures the bending's variance is half that of one pair.
    std::vector<Term> terms =
        pair_terms(bending.upright_first, bending.upright_second, upright_plane, Turn::none, 0.5);
    const std::vector<Term> inverted = pair_terms(bending.inverted_first, bending.inverted_second,
                                                  plane_inverted_at(bending.height), Turn::mirrored, 0.5);
    terms.insert(terms.end(), inverted.begin(), inverted.end());
    return propagate(terms, estimates);
}
