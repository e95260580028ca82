/*
 * Guides an operator through aligning the frame: a baseline capture, declared moves with a capture
 * after each, and advice worked out again after every capture. A start method marks which kind of
 * capture is under way, and averaging_ended reads that mark to take the result in, record it and
 * then record the advice. Captures are kept with the bending as shown, and the probe's own bending
 * is subtracted afresh whenever a view, the advice or the report is made. Advice and report are
 * therefore derived from the baseline, the steps and the run's captures. Reopening a run goes
 * through the same take functions by way of restore, without writing to the record.
 */
#include "adjustment_run.h"

#include "adjustment_events.h"
#include "fixture_moves.h"
#include "number_format.h"
#include "number_reading.h"
#include "run_report.h"
#include "section_results.h"

#include <cmath>
#include <map>
#include <utility>

namespace {
constexpr const char* WAIT = "Wait until the averaging under way has ended.";

RunOutcome refusal(std::string message) {
    return {true, std::move(message), false, false};
}

Planar bending_of(const BendingResult& r) {
    return {r.eps_bx, r.eps_by};
}

// Millimetres and turns carry their own leading space and the degree sign has none, so callers
// append the text directly to the figure: "0.1 mm", "0.013°".
std::string unit_text(AdjusterUnit unit) {
    switch (unit) {
    case AdjusterUnit::millimetre:
        return " mm";
    case AdjusterUnit::degree:
        return "°";
    case AdjusterUnit::turn:
        return " turns";
    }
    return {};
}

const AdjusterSetup& setup_of(const AdjusterUnits& units, Adjuster adjuster) {
    return adjuster == Adjuster::concentricity ? units.concentricity : units.angularity;
}

// Only the declared adjuster gets a vector; the other's stays as default-made, so a trial is
// entered as a move of one adjuster alone.
AdjusterMoves moves_of(const DeclaredMove& move) {
    const Planar vector = toward(move.amount, move.toward_deg);
    return move.adjuster == Adjuster::concentricity ? AdjusterMoves{vector, {}} : AdjusterMoves{{}, vector};
}

// A figure of a shown move without the last bits of floating-point noise (59.99999999999999 for 60).
double clean(double value) {
    // Rounds to nine decimals. A direction of 359.9999999999 becomes 360 by this and is then
    // written as 0, so that one direction has one figure.
    const double cleaned = std::round(value * 1e9) / 1e9;
    return cleaned == 360.0 ? 0.0 : cleaned;
}

AdjustmentPlaneFigures figures_of(Planar bending, double axial) {
    const VectorFigures f = vector_figures(bending, axial);
    return {f.magnitude, f.toward_deg, f.percent};
}
} // namespace

std::string adjuster_name(Adjuster adjuster) {
    return adjuster == Adjuster::concentricity ? "concentricity" : "angularity";
}

// The units are read from the settings once, here, and reset() leaves them alone. The run is held
// by reference and must outlive this object.
AdjustmentRun::AdjustmentRun(VerificationRun& run)
    : run_(run), units_(adjuster_units(run.settings().ADJUSTMENT)) {}

RunOutcome AdjustmentRun::start_baseline(const RunClock& now, long long duration_ms) {
    const RunOutcome outcome = run_.start_adjustment_capture(now, duration_ms);
    // Marked only once the run has accepted. A refused start leaves `capturing_` as it was, so a
    // refusal during an averaging doesn't lose track of the one under way.
    if (!outcome.refused)
        capturing_ = Capturing::baseline;
    return outcome;
}

RunOutcome AdjustmentRun::start_after_move(const RunClock& now, long long duration_ms) {
    // These checks come before the baseline check, so an operator who has to wait or can't capture
    // at all is told that first.
    if (run_.averaging() != VerificationRun::Averaging::none)
        return refusal(WAIT);
    if (run_.read_only())
        return refusal("Capture refused: " + *run_.read_only());
    if (!baseline_)
        return refusal("Capture a baseline first: a move is measured against it.");
    const RunOutcome outcome = run_.start_adjustment_capture(now, duration_ms);
    if (!outcome.refused)
        capturing_ = Capturing::after_move;
    return outcome;
}

RunOutcome AdjustmentRun::trial_move_done(Adjuster adjuster, std::string_view amount_text,
                                          std::string_view toward_text, const RunClock& now) {
    if (run_.averaging() != VerificationRun::Averaging::none)
        return refusal(WAIT);
    if (run_.read_only())
        return refusal("Trial move refused: " + *run_.read_only());
    if (!baseline_)
        return refusal("Capture a baseline first: a trial move is measured against it.");
    // A second trial would overwrite the first in `pending_trial_`, and the next capture would
    // show the effect of both moves while only one was entered.
    if (pending_trial_)
        return refusal("Capture after the " + adjuster_name(pending_trial_->adjuster) +
                       " trial move first: each trial move is measured on its own.");
    const std::optional<double> amount = number_from_text(amount_text);
    // Text that reads as infinity or NaN is turned away here. The comparisons below rely on it,
    // since NaN compares false with everything and would pass them.
    if (!amount || !std::isfinite(*amount))
        return refusal("Amount: “" + trimmed(std::string(amount_text)) + "” is not a number.");
    if (*amount == 0.0)
        return refusal("Amount: a move of zero changes nothing. Give the amount the adjuster was moved.");
    // A negative amount would be a second way to state a move: -0.1 toward 0° is 0.1 toward 180°.
    // Only the positive form is accepted.
    if (*amount < 0.0)
        return refusal("Amount: give it as a positive number; a move the other way is a move toward the "
                       "opposite direction.");
    const std::optional<double> toward_deg = number_from_text(toward_text);
    if (!toward_deg || !std::isfinite(*toward_deg))
        return refusal("Toward: “" + trimmed(std::string(toward_text)) + "” is not a number of degrees.");
    if (*toward_deg < 0.0 || *toward_deg > 360.0)
        return refusal("Toward: the direction " + format_significant(*toward_deg, 6) +
                       "° is outside 0–360°.");

    // 360° is accepted but kept as 0°, so the message, the record and the report all give the same
    // direction.
    pending_trial_ = DeclaredMove{adjuster, *amount, *toward_deg == 360.0 ? 0.0 : *toward_deg};
    const std::string name = adjuster_name(adjuster);
    RunOutcome outcome{false,
                       "Trial move of the " + name + " adjuster by " + format_significant(*amount, 6) +
                           unit_text(setup_of(units_, adjuster).unit) + " toward " +
                           format_significant(pending_trial_->toward_deg, 6) + "° noted. Capture after it.",
                       false, false};
    // The move is already pending at this point. If its line can't be written, the move still
    // counts and the outcome only reports the failed record.
    outcome.record_failed = !run_.record_event(
        trial_event(run_.subject(), now.local, name, pending_trial_->amount, pending_trial_->toward_deg),
        now);
    return outcome;
}

RunOutcome AdjustmentRun::averaging_ended(const RunOutcome& ended, const RunClock& now) {
    // The mark is cleared whatever the outcome, so a refused averaging can't make a later one,
    // started by someone else, pass for an adjustment capture.
    const Capturing kind = std::exchange(capturing_, Capturing::none);
    if (kind == Capturing::none)
        return ended;
    // Taken before the refusal is looked at, so the call is made for every averaging this
    // adjustment started, including one that ended refused.
    const std::optional<Capture> capture = run_.take_adjustment_capture();
    if (ended.refused || !capture)
        return ended;

    RunOutcome outcome = ended;
    bool recorded = true;
    // The capture goes into the adjustment before its event is recorded, because the advice
    // recorded after it must already rest on it.
    if (kind == Capturing::baseline) {
        take_baseline(*capture);
        outcome.message = "Baseline captured from " + std::to_string(capture->frames) + " frames.";
        recorded = run_.record_event(adjustment_capture_event("baseline", run_.subject(), *capture), now);
    } else {
        take_after_move(*capture);
        outcome.message = "Captured after the move from " + std::to_string(capture->frames) + " frames.";
        recorded = run_.record_event(adjustment_capture_event("after_move", run_.subject(), *capture), now);
    }
    // record_advice stands on the left of `&&` so that it runs even when the capture's own line
    // failed. The other way round, the advice would be skipped.
    recorded = record_advice(now) && recorded;
    outcome.record_failed = !recorded;
    return outcome;
}

// Starts the adjustment afresh: earlier steps and a trial not yet captured are dropped, since they
// were measured against the old baseline. The new baseline must be in place before renew_advice,
// which reads it without a check.
void AdjustmentRun::take_baseline(const Capture& capture) {
    baseline_ = taken(capture);
    steps_.clear();
    pending_trial_.reset();
    renew_advice();
    run_.set_adjustment_report(report());
}

void AdjustmentRun::take_after_move(const Capture& capture) {
    Step step;
    step.after = taken(capture);
    // A declared trial takes precedence over the advice. With neither, the step keeps default-made
    // moves and the report calls it "No move declared".
    if (pending_trial_) {
        step.trial = pending_trial_;
        step.moves = moves_of(*pending_trial_);
    } else if (advice_.advice) {
        // Must be read before renew_advice replaces `advice_`. The moves are taken as shown rather
        // than at full precision, because the shown figures are what the operator could carry out
        // and what the response is learned from.
        step.moves = {move_as_shown(units_.concentricity, advice_.advice->moves.concentricity),
                      move_as_shown(units_.angularity, advice_.advice->moves.angularity)};
        step.advice_text = advice_.text;
    }
    // Stored before the advice is renewed, because the history and the latest capture are both
    // read from `steps_`.
    steps_.push_back(step);
    pending_trial_.reset();
    renew_advice();
    run_.set_adjustment_report(report());
}

// Events have to be fed in their recorded order: a trial only becomes pending here and is used up
// by the "after_move" that follows. A baseline or "after_move" without its capture, and any other
// event, changes nothing.
void AdjustmentRun::restore(const RecordEvent& event, const std::optional<Capture>& capture) {
    if (event.event == "baseline" && capture) {
        take_baseline(*capture);
    } else if (event.event == "after_move" && capture) {
        take_after_move(*capture);
    } else if (event.event == "trial") {
        // Any adjuster name other than "angularity" is read as concentricity, and a missing amount
        // or direction as 0.
        const Adjuster adjuster = event.adjustment.adjuster == adjuster_name(Adjuster::angularity)
                                      ? Adjuster::angularity
                                      : Adjuster::concentricity;
        pending_trial_ = DeclaredMove{adjuster, event.adjustment.amount.value_or(0.0),
                                      event.adjustment.toward_deg.value_or(0.0)};
    }
}

void AdjustmentRun::reset() {
    capturing_ = Capturing::none;
    baseline_.reset();
    steps_.clear();
    pending_trial_.reset();
    advice_ = {};
}

// An event is written even when there is no advice, with empty cells, so the record shows that the
// capture led to none. The cells hold the moves as shown, in polar form.
bool AdjustmentRun::record_advice(const RunClock& now) {
    std::optional<AdviceCells> cells;
    if (const std::optional<Advice>& a = advice_.advice) {
        const PolarForm c = polar_form(move_as_shown(units_.concentricity, a->moves.concentricity));
        const PolarForm g = polar_form(move_as_shown(units_.angularity, a->moves.angularity));
        cells = AdviceCells{clean(c.magnitude), clean(c.toward_deg), clean(g.magnitude), clean(g.toward_deg),
                            a->basis == AdviceBasis::model ? "model" : "learned"};
    }
    return run_.record_event(advice_event(run_.subject(), now.local, cells), now);
}

// Worked out from the run's captures at each call, so a 0°/180° pair completed later changes the
// result, and with it the machine's bending of captures already taken.
ProbeOwnBending AdjustmentRun::probe_own() const {
    // Per load, its complete 0°/180° separations of plane A and B; the latest is the load whose
    // captures were taken last.
    struct Found {
        const Separation* a = nullptr;
        const Separation* b = nullptr;
    };
    const std::vector<Separation> separations = separate(run_.captures(), run_.settings());
    // Holds pointers into `separations`, which must stay unchanged until the text has been built.
    std::map<std::string, Found> by_load;
    for (const Separation& s : separations) {
        if (s.pair != OrientationPair::deg_0_180 || !s.missing.empty())
            continue;
        (s.plane == "A" ? by_load[s.load].a : by_load[s.load].b) = &s;
    }
    const Separation* latest_a = nullptr;
    const Separation* latest_b = nullptr;
    int latest = 0;
    for (const auto& [load, found] : by_load) {
        // A load counts only with both planes separated, so that A and B come from the same load.
        if (found.a == nullptr || found.b == nullptr)
            continue;
        // A load is as recent as the newer capture of its pair. With captures 1 and 5 at one load
        // and 2 and 3 at another, the first wins, 5 against 3. Plane A's numbers stand for both
        // planes.
        const int newest = std::max(found.a->first_capture, found.a->second_capture);
        if (newest > latest) {
            latest = newest;
            latest_a = found.a;
            latest_b = found.b;
        }
    }
    ProbeOwnBending own;
    // `bending` stays default-made here, so callers can subtract it without testing `found`.
    if (latest_a == nullptr) {
        own.text = "Machine bending: the bending shown, the probe's own included (the run has no 0°/180° "
                   "separation).";
        return own;
    }
    own.found = true;
    own.bending = {{latest_a->specimen.x, latest_a->specimen.y},
                   {latest_b->specimen.x, latest_b->specimen.y}};
    own.text = "Machine bending: the bending shown less the probe's own from captures " +
               std::to_string(latest_a->first_capture) + " (0°) and " +
               std::to_string(latest_a->second_capture) + " (180°) at load “" + latest_a->load + "”.";
    return own;
}

// Keeps the bending as shown, with the probe's own still in it, so that a later separation can be
// applied to it.
AdjustmentRun::Taken AdjustmentRun::taken(const Capture& capture) const {
    Taken t;
    t.capture = capture;
    t.shown = {bending_of(capture.a.result), bending_of(capture.b.result)};
    // The standard deviations are put in a channel map of their own so that section_gauges can
    // pick out a plane's four gauges just as it does for readings.
    ChannelMap spread;
    for (const auto& [channel, average] : capture.channels)
        spread[channel] = average.std_dev;
    const auto scatter = [&](const char* section) {
        try {
            const std::array<double, 4> sd = section_gauges(run_.settings().SECTION_MAP, section, spread);
            return bending_scatter(sd[0], sd[1], sd[2], sd[3]);
        } catch (const SectionMapError&) {
            // A plane the section map can't form gets a scatter of 0 and the capture is still
            // taken.
            return 0.0;
        }
    };
    t.scatter_a = scatter("A");
    t.scatter_b = scatter("B");
    return t;
}

// Needs a baseline. The same probe bending is subtracted from every capture, so the differences
// between captures, which show what a move did, don't depend on it.
AdjustmentHistory AdjustmentRun::history(const PlanePair& probe) const {
    const auto captured = [&](const Taken& t) {
        return BendingCapture{t.shown - probe, t.scatter_a, t.scatter_b};
    };
    AdjustmentHistory h{captured(*baseline_), {}};
    for (const Step& step : steps_)
        h.steps.push_back({step.moves, step.trial.has_value(), captured(step.after)});
    return h;
}

// Only the bending is corrected for the probe; the axial strains are the capture's own.
MachineBendingView AdjustmentRun::view_of(const Taken& t, const PlanePair& probe) const {
    MachineBendingView view;
    view.machine = t.shown - probe;
    view.sc = sc_components(view.machine);
    view.axial_a = t.capture.a.result.eps_ax;
    view.axial_b = t.capture.b.result.eps_ax;
    return view;
}

// Follows view_of's arithmetic, but from live channel values. The probe's bending is passed in so
// that a display refreshing often needn't separate all captures each time.
std::optional<MachineBendingView> AdjustmentRun::machine_bending(const ChannelMap& zeroed,
                                                                 const PlanePair& probe) const {
    try {
        const BendingResult a = section_result(run_.settings().SECTION_MAP, "A", zeroed);
        const BendingResult b = section_result(run_.settings().SECTION_MAP, "B", zeroed);
        MachineBendingView view;
        view.machine = PlanePair{bending_of(a), bending_of(b)} - probe;
        view.sc = sc_components(view.machine);
        view.axial_a = a.eps_ax;
        view.axial_b = b.eps_ax;
        return view;
    } catch (const SectionMapError&) {
        return std::nullopt;
    }
}

std::optional<MachineBendingView> AdjustmentRun::latest_capture() const {
    if (!baseline_)
        return std::nullopt;
    // The baseline counts as the latest capture until a step follows it.
    return view_of(steps_.empty() ? *baseline_ : steps_.back().after, probe_own().bending);
}

// Call it only with a baseline: the history and the latest capture are dereferenced unchecked. The
// learned response comes first, then a refusal to learn, and only then the fixture's model, so a
// refusal shows its message even where a model could have given advice.
void AdjustmentRun::renew_advice() {
    // Cleared first, so no text, basis or expectation from the previous capture survives a branch
    // that doesn't set it.
    advice_ = {};
    const PlanePair probe = probe_own().bending;
    const AdjustmentHistory h = history(probe);
    const MachineBendingView now = *latest_capture();
    const LearnedResponse learned = learn_response(h);
    const std::optional<AdjustmentFixture>& fixture = run_.settings().ADJUSTMENT;
    if (learned.state == LearningState::learned) {
        advice_.advice = advise(learned.response, AdviceBasis::learned, now.machine, units_);
        advice_.basis_text = "Advice from the frame's response learned from " +
                             std::to_string(learned.captures_fitted) + " captures.";
        // The basis text remains set here, so the operator still sees which response gave no
        // answer.
        if (!advice_.advice)
            advice_.text = "No advice: the learned response can't tell the adjusters apart. Make another "
                           "trial move in another direction.";
    } else if (learned.state == LearningState::refused) {
        advice_.text = learned.message;
    } else if (fixture) {
        advice_.advice = advise(model_response(*fixture), AdviceBasis::model, now.machine, units_);
        advice_.basis_text = "Advice from the rigid-grip model of the configured fixture; trial moves of "
                             "both adjusters replace it with the frame's learned response.";
        if (!advice_.advice)
            advice_.text = "No model advice: the configured fixture's planes are at one height.";
    } else {
        advice_.text = "No advice yet: without the fixture's dimensions (the configuration's adjustment "
                       "group) there is no model advice. Make a trial move of each adjuster and capture "
                       "after each; the advice then comes from the frame's learned response.";
    }
    // Reached from both sources of advice, which are worded alike. The expected result is stated
    // against the axial strains of the latest capture.
    if (advice_.advice) {
        advice_.text = advice_text(*advice_.advice, units_);
        advice_.expected = expected_text(*advice_.advice, now.axial_a, now.axial_b);
    }
}

// Every row uses the probe's bending as known now, so the rows compare with one another and with
// the one basis text. Without a baseline the rows stay empty, which stands for no adjustment.
AdjustmentReport AdjustmentRun::report() const {
    AdjustmentReport report;
    if (!baseline_)
        return report;
    const ProbeOwnBending probe = probe_own();
    report.machine_bending_basis = probe.text;
    const auto row = [&](const Taken& t, std::string move) {
        const MachineBendingView view = view_of(t, probe.bending);
        return AdjustmentReportRow{t.capture.time, std::move(move), figures_of(view.machine.a, view.axial_a),
                                   figures_of(view.machine.b, view.axial_b)};
    };
    report.rows.push_back(row(*baseline_, "Baseline"));
    for (const Step& step : steps_) {
        std::string move;
        // Tested in the order take_after_move fills a step, where a trial and an advice text
        // exclude each other.
        if (step.trial) {
            const DeclaredMove& m = *step.trial;
            move = "Trial: " + adjuster_name(m.adjuster) + " " + format_significant(m.amount, 6) +
                   unit_text(setup_of(units_, m.adjuster).unit) + " toward " +
                   format_significant(m.toward_deg, 6) + "°";
        } else if (!step.advice_text.empty()) {
            move = "As advised: " + step.advice_text;
        } else {
            move = "No move declared";
        }
        report.rows.push_back(row(step.after, std::move(move)));
    }
    return report;
}
