#pragma once
// The alignment adjustment as a plain object, an activity of a verification run: a baseline capture,
// trial moves of each adjuster, captures after each move, and after every capture the advice, the
// moves still to make. Its captures are averaged by the run (VerificationRun's adjustment averaging)
// under the run's zero, and its events go into the run's record. No widget and no timer: whoever
// drives it hands it the time, as the run's.
//
// The machine's bending is the bending shown less the probe's own, from the latest 0°/180° separation
// of the run's captures when there is one; the probe stays at 0° while the frame is adjusted. The advice
// comes from the rigid-grip model of the configured fixture until trial moves of both adjusters exist,
// then from the response learned from every capture (adjustment/).

#include "advice.h"
#include "learned_response.h"
#include "sc_components.h"
#include "verification_run.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// The probe's own bending the machine's is told from.
struct ProbeOwnBending {
    bool found = false; ///< false: no 0°/180° separation in the run, the probe's own is taken as none
    PlanePair bending;  ///< in the probe's gauge coordinates at 0°
    std::string text;   ///< which is used, or that none is, for the operator
};

/// The latest advice, or why there is none.
struct AdjustmentAdvice {
    std::optional<Advice> advice;
    std::string text;       ///< advice_text, or why there is no advice and what to do
    std::string expected;   ///< expected_text; empty without advice
    std::string basis_text; ///< which matrix the advice comes from; empty without advice
};

/// One plane pair's machine bending with its S and C components, as shown live.
struct MachineBendingView {
    PlanePair machine; ///< each plane's bending less the probe's own
    ScComponents sc;
    double axial_a = 0.0;
    double axial_b = 0.0;
};

/// A move of one adjuster, as the operator declares it.
struct DeclaredMove {
    Adjuster adjuster = Adjuster::concentricity;
    double amount = 0.0; ///< in the adjuster's unit
    double toward_deg = 0.0;
};

/// GUI thread (or any one thread); lives no longer than `run`.
class AdjustmentRun {
public:
    explicit AdjustmentRun(VerificationRun& run);

    /// Starts averaging the baseline, the bending as found; a new baseline starts the adjustment
    /// afresh. Refused while the run averages or after the display stopped.
    [[nodiscard]] RunOutcome start_baseline(const RunClock& now, long long duration_ms);
    /// Starts averaging the capture after a move: after a declared trial move, that move; otherwise the
    /// latest advice's moves as its text gives them (the operator carried them out), or none. Refused
    /// without a baseline, and as start_baseline.
    [[nodiscard]] RunOutcome start_after_move(const RunClock& now, long long duration_ms);
    /// The run's averaging ended with `ended` (from VerificationRun::finish_if_due or display_stopped);
    /// an adjustment capture is taken into the adjustment, recorded and followed by the advice.
    /// Nothing changes for a refusal or for an averaging this adjustment did not start.
    [[nodiscard]] RunOutcome averaging_ended(const RunOutcome& ended, const RunClock& now);

    /// The operator made a trial move of `adjuster`, by `amount` (in the adjuster's unit) toward
    /// `toward_deg`, both as typed. Refused without a baseline, with a trial move not yet captured,
    /// while averaging, for an amount of zero, below zero or not a number, and for a direction outside
    /// 0–360°.
    [[nodiscard]] RunOutcome trial_move_done(Adjuster adjuster, std::string_view amount,
                                             std::string_view toward_deg, const RunClock& now);

    /// Rebuilding the adjustment from the run's record (run_reopening.h), after the run took the event
    /// in: a baseline, a trial move or a capture after a move as the adjustment had it then, the advice
    /// worked out again; nothing is recorded. `capture`: a baseline's or capture's (recorded_capture).
    void restore(const RecordEvent& event, const std::optional<Capture>& capture);
    /// No baseline, no move, no advice: as made.
    void reset();

    [[nodiscard]] bool has_baseline() const { return baseline_.has_value(); }
    /// The trial move made and not yet captured after.
    [[nodiscard]] const std::optional<DeclaredMove>& pending_trial() const { return pending_trial_; }
    /// Whether the run's averaging under way is this adjustment's.
    [[nodiscard]] bool capturing() const { return capturing_ != Capturing::none; }
    [[nodiscard]] const AdjustmentAdvice& advice() const { return advice_; }
    [[nodiscard]] std::size_t steps() const { return steps_.size(); }

    /// The probe's own bending from the run's captures as they are now.
    [[nodiscard]] ProbeOwnBending probe_own() const;
    /// The machine's bending of zeroed channel values (the live display's); nothing when a plane
    /// can't be formed.
    [[nodiscard]] std::optional<MachineBendingView> machine_bending(const ChannelMap& zeroed) const {
        return machine_bending(zeroed, probe_own().bending);
    }
    /// The same with the probe's own bending given (probe_own's, kept while the captures stay).
    [[nodiscard]] std::optional<MachineBendingView> machine_bending(const ChannelMap& zeroed,
                                                                    const PlanePair& probe) const;
    /// The machine's bending of the latest capture (baseline or after a move); nothing before the baseline.
    [[nodiscard]] std::optional<MachineBendingView> latest_capture() const;
    /// The adjustment's history as the report states it.
    [[nodiscard]] AdjustmentReport report() const;

    /// The adjusters' units (the fixture's, or mm and degrees).
    [[nodiscard]] const AdjusterUnits& units() const { return units_; }

private:
    enum class Capturing { none, baseline, after_move };

    /// A capture with the bending shown and its readings' scatter per plane.
    struct Taken {
        Capture capture;
        PlanePair shown;
        double scatter_a = 0.0;
        double scatter_b = 0.0;
    };
    struct Step {
        AdjusterMoves moves;
        std::optional<DeclaredMove> trial; ///< the trial move; none: the advice as carried out
        std::string advice_text;           ///< the advice carried out, for the report
        Taken after;
    };

    [[nodiscard]] std::optional<RunOutcome> start_refusal() const;
    [[nodiscard]] Taken taken(const Capture& capture) const;
    [[nodiscard]] AdjustmentHistory history(const PlanePair& probe) const;
    [[nodiscard]] MachineBendingView view_of(const Taken& taken, const PlanePair& probe) const;
    /// The capture taken into the adjustment, the advice renewed and the run's report of it too.
    void take_baseline(const Capture& capture);
    void take_after_move(const Capture& capture);
    void renew_advice();
    /// Records the advice after a capture; false when its line couldn't be written.
    bool record_advice(const RunClock& now);

    VerificationRun& run_;
    AdjusterUnits units_;
    Capturing capturing_ = Capturing::none;
    std::optional<Taken> baseline_;
    std::vector<Step> steps_;
    std::optional<DeclaredMove> pending_trial_;
    AdjustmentAdvice advice_;
};

/// "concentricity" or "angularity", as the record names the adjusters.
[[nodiscard]] std::string adjuster_name(Adjuster adjuster);
