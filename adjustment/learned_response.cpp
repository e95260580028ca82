/*
 * Fits a complex influence matrix to the captures, or returns a refusal with a message for the
 * operator. learn_response lets trial_refusal check the trial moves first, then sums the steps
 * into adjuster positions, solves the centred normal equations and finally compares the fitted
 * columns. Steps have to be in the order they were made, because each trial is judged against the
 * capture just before it and positions accumulate from step to step. Steps not marked as trials
 * skip the effect check but still enter the fit.
 */
#include "learned_response.h"

#include "number_format.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

const char* adjuster_name(Adjuster adjuster) {
    return adjuster == Adjuster::concentricity ? "concentricity" : "angularity";
}

// The adjuster a trial moved; nothing when it moved both or neither.
std::optional<Adjuster> trial_adjuster(const AdjusterMoves& moves) {
    // An adjuster counts as unmoved only when its vector is exactly zero; a tiny leftover in the
    // other adjuster makes the trial a mixed one.
    const bool concentricity = moves.concentricity != Planar{};
    const bool angularity = moves.angularity != Planar{};
    if (concentricity == angularity)
        return std::nullopt;
    return concentricity ? Adjuster::concentricity : Adjuster::angularity;
}

// The noisier plane stands for the whole capture, so one unsteady plane raises the effect a trial
// needs.
double scatter_of(const BendingCapture& capture) {
    return std::max(capture.scatter_a, capture.scatter_b);
}

// The matrix stays at zero and captures_fitted at 0, so a caller has to look at the state before
// using the response.
LearnedResponse refusal(LearningState state, std::string message) {
    LearnedResponse r;
    r.state = state;
    r.message = std::move(message);
    return r;
}

// Trial moves must each be one adjuster alone with an effect clearly above the readings' scatter.
std::optional<LearnedResponse> trial_refusal(const AdjustmentHistory& history, const LearningLimits& limits) {
    // Advances past every step, trial or not, so a trial's effect excludes what earlier
    // corrections did.
    const BendingCapture* before = &history.baseline;
    for (const AdjustmentStep& step : history.steps) {
        if (step.trial) {
            const std::optional<Adjuster> adjuster = trial_adjuster(step.moves);
            if (!adjuster)
                return refusal(LearningState::refused,
                               "A trial move must move one adjuster alone: make it again with the "
                               "concentricity or the angularity adjuster only.");
            const double effect = pair_norm(step.after.machine_bending - before->machine_bending);
            const double scatter = std::max(scatter_of(*before), scatter_of(step.after));
            // With a limit of 3 and a scatter of 0.5, an effect of 1.5 is refused and 1.6 passes.
            // The negated comparison also refuses a NaN effect.
            if (!(effect > limits.min_effect_in_scatters * scatter) || effect == 0.0)
                return refusal(LearningState::refused,
                               std::string("The ") + adjuster_name(*adjuster) +
                                   " trial move changed the bending by " + format_fixed(effect, 1) +
                                   ", not clearly above the readings' scatter of " +
                                   format_fixed(scatter, 1) + ": make a larger trial move.");
        }
        before = &step.after;
    }
    // Runs after the loop, so an unusable trial is reported before a missing one, and a missing
    // concentricity trial before a missing angularity trial.
    for (const Adjuster adjuster : {Adjuster::concentricity, Adjuster::angularity}) {
        const bool tried =
            std::any_of(history.steps.begin(), history.steps.end(), [&](const AdjustmentStep& s) {
                return s.trial && trial_adjuster(s.moves) == adjuster;
            });
        if (!tried)
            return refusal(LearningState::needs_trials,
                           std::string("No trial move of the ") + adjuster_name(adjuster) +
                               " adjuster yet: move it by a known amount toward a known direction, then "
                               "capture after the move.");
    }
    return std::nullopt;
}

const char* const NOT_APART =
    "The moves so far don't tell the two adjusters apart: make a trial move of one adjuster alone.";

struct Observation {
    AdjusterMoves position;
    PlanePair bending;
};

} // namespace

AdjusterMoves position_of(const AdjustmentHistory& history) {
    AdjusterMoves position{};
    for (const AdjustmentStep& step : history.steps)
        position = position + step.moves;
    return position;
}

LearnedResponse learn_response(const AdjustmentHistory& history, const LearningLimits& limits) {
    if (std::optional<LearnedResponse> refused = trial_refusal(history, limits))
        return *refused;

    // The baseline is an ordinary observation at position zero; its bending isn't forced to be the
    // fit's b0.
    std::vector<Observation> observations{{AdjusterMoves{}, history.baseline.machine_bending}};
    AdjusterMoves position{};
    for (const AdjustmentStep& step : history.steps) {
        position = position + step.moves;
        observations.push_back({position, step.after.machine_bending});
    }
    // Least squares with b0 free: centre positions and bendings on their means, then K G = H with
    // G = sum dp dp^H (2×2 Hermitian) and H = sum dy dp^H.
    const double n = static_cast<double>(observations.size());
    AdjusterMoves mean_p{};
    PlanePair mean_y{};
    for (const Observation& o : observations) {
        mean_p = mean_p + o.position;
        mean_y = mean_y + o.bending;
    }
    mean_p = {mean_p.concentricity / n, mean_p.angularity / n};
    mean_y = {mean_y.a / n, mean_y.b / n};
    std::array<std::array<Planar, 2>, 2> g{};
    std::array<std::array<Planar, 2>, 2> h{};
    for (const Observation& o : observations) {
        const std::array<Planar, 2> dp{o.position.concentricity - mean_p.concentricity,
                                       o.position.angularity - mean_p.angularity};
        const std::array<Planar, 2> dy{o.bending.a - mean_y.a, o.bending.b - mean_y.b};
        for (std::size_t r = 0; r < 2; ++r)
            for (std::size_t c = 0; c < 2; ++c) {
                // Conjugating the position makes the diagonal of g a sum of squared lengths, real
                // and without direction, while h keeps the angle from move to bending.
                g[r][c] += dp[r] * std::conj(dp[c]);
                h[r][c] += dy[r] * std::conj(dp[c]);
            }
    }
    // Each adjuster's positions scaled to unit spread first, so that amounts of very different size
    // (0.01 mm against 2 turns) don't cost the solve its precision.
    const std::array<double, 2> spread{std::sqrt(g[0][0].real()), std::sqrt(g[1][1].real())};
    // Guards the divisions below; written negated so that a NaN spread is refused as well.
    if (!(spread[0] > 0.0) || !(spread[1] > 0.0))
        return refusal(LearningState::refused, NOT_APART);
    for (std::size_t r = 0; r < 2; ++r)
        for (std::size_t c = 0; c < 2; ++c) {
            g[r][c] /= spread[r] * spread[c];
            h[r][c] /= spread[c];
        }
    // The diagonal of g is now 1, so det is 1 less the squared size of the off-diagonal term.
    // Concentricity positions 0, 0.3, 0.3 and angularity positions 0, 0, 0.6 give sums 0.06, 0.24
    // and a cross term 0.06, which scales to 0.5, so det is 0.75. Positions that always move in
    // step bring it to zero.
    const Planar det = g[0][0] * g[1][1] - g[0][1] * g[1][0];
    if (!(std::abs(det) > 1e-12))
        return refusal(LearningState::refused, NOT_APART);
    const std::array<std::array<Planar, 2>, 2> g_inv{
        {{g[1][1] / det, -g[0][1] / det}, {-g[1][0] / det, g[0][0] / det}}};
    std::array<std::array<Planar, 2>, 2> k{};
    // The product is bending per unit of scaled position; dividing by the column's spread returns
    // it to bending per adjuster unit.
    for (std::size_t r = 0; r < 2; ++r)
        for (std::size_t c = 0; c < 2; ++c)
            k[r][c] = (h[r][0] * g_inv[0][c] + h[r][1] * g_inv[1][c]) / spread[c];

    LearnedResponse learned;
    learned.response = {k[0][0], k[0][1], k[1][0], k[1][1]};
    const double likeness = column_likeness(learned.response);
    // column_likeness gives NaN for a null column, and this negated form refuses that too, where a
    // plain "greater than" would let it through.
    if (!(likeness <= limits.max_column_likeness))
        return refusal(LearningState::refused,
                       "The concentricity and the angularity trial moves changed plane A and plane B in the "
                       "same proportion, so the adjusters can't be told apart: make a trial move in another "
                       "direction.");
    learned.state = LearningState::learned;
    // One more than the number of steps: the baseline and two trials give 3.
    learned.captures_fitted = static_cast<int>(observations.size());
    return learned;
}
