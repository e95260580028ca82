/*
 * Rebuilds a verification run and its adjustment by replaying the events of a record, each passing
 * through take_event. reopen_run replays the record twice: first into a trial run that can be
 * thrown away, then into the caller's run, putting the old run back if the two readings differ.
 * Between the two, a cut-off last line is set aside when the record is to go on. The rebuilt run
 * is then either joined to its record with a reopening line, or made read only with the reason in
 * the message.
 */
#include "run_reopening.h"

#include "bending_measures.h"
#include "path_text.h"
#include "record_lines.h"
#include "recorded_figures.h"
#include "reopened_event.h"
#include "section_results.h"
#include "torn_tail.h"

#include <algorithm>

namespace {
// The recorded figures stay as they are, so a changed configuration doesn't rewrite them; only the
// measures are worked out again from the means.
PlaneFigures plane_of(const PlaneFigures& recorded, const Settings& settings, const char* section,
                      const ChannelMap& means) {
    PlaneFigures figures = recorded;
    figures.measures = bending_measures(section_gauges(settings.SECTION_MAP, section, means));
    return figures;
}

bool is_capture_event(const std::string& event) {
    return event == "capture" || event == "baseline" || event == "after_move";
}
} // namespace

std::optional<Capture> recorded_capture(const RecordedEvent& recorded, const Settings& settings) {
    const RecordEvent& e = recorded.event;
    if (!is_capture_event(e.event))
        return std::nullopt;
    Capture capture;
    // Only the run's own captures are numbered, from 1 on, so 0 marks a baseline or a capture
    // after a move.
    capture.number = e.event == "capture" ? recorded.capture_number : 0;
    capture.time = e.time;
    capture.label = {e.load, e.orientation_deg.value_or(0), e.probe_end.value_or(ProbeEnd::upright)};
    capture.frames = e.frames.value_or(0);
    capture.channels = e.channels;
    capture.zero = e.zero;
    const ChannelMap means = means_of(capture.channels);
    // An absent plane would pass here with default figures; take_event refuses such a line before
    // it gets this far.
    capture.a = plane_of(e.plane_a.value_or(PlaneFigures{}), settings, "A", means);
    capture.b = plane_of(e.plane_b.value_or(PlaneFigures{}), settings, "B", means);
    return capture;
}

namespace {
// One event taken into `run` and then `adjustment`; why not, "<file>, line <n>: <reason>", when it can't be.
std::optional<std::string> take_event(const RecordedEvent& recorded, const std::string& file,
                                      VerificationRun& run, AdjustmentRun& adjustment) {
    const auto refusal = [&](const std::string& reason) {
        return file + ", line " + std::to_string(recorded.line) + ": " + reason;
    };
    const RecordEvent& e = recorded.event;
    if (is_capture_event(e.event) && (!e.plane_a || !e.plane_b))
        return refusal(e.event + " without the figures of both planes.");
    std::optional<Capture> capture;
    // Building the planes can throw; caught here, it becomes a refusal that names the line, like
    // the others. The capture stays empty for an event that holds none.
    try {
        if (is_capture_event(e.event))
            if (std::optional<std::string> why = figures_disagreement(e, run.settings().SECTION_MAP))
                return refusal(*why);
        capture = recorded_capture(recorded, run.settings());
    } catch (const SectionMapError& error) {
        return refusal(error.what());
    }
    if (const std::optional<std::string> why = run.restore(recorded, capture))
        return refusal(*why);
    adjustment.restore(e, capture);
    return std::nullopt;
}

// The record read with each event taken into `run` and `adjustment` as it comes, so that the events are
// held once, in the run, however long the record is.
RecordRead read_into(const std::filesystem::path& path, VerificationRun& run, AdjustmentRun& adjustment) {
    const std::string file = path_text(path);
    return read_record(path, run.settings().CHANNELS,
                       [&](RecordedEvent&& recorded) { return take_event(recorded, file, run, adjustment); });
}
} // namespace

std::string replay_record(const RecordReading& reading, const std::string& file, VerificationRun& run,
                          AdjustmentRun& adjustment) {
    // Stops at the first refusal: if the third event is refused, the first two stay taken in and
    // the later ones are not looked at.
    for (const RecordedEvent& recorded : reading.events) {
        if (std::optional<std::string> refusal = take_event(recorded, file, run, adjustment))
            return std::move(*refusal);
    }
    return {};
}

namespace {
RunOutcome refused(std::string message) {
    return {true, std::move(message), false, false};
}

std::string captures_text(const VerificationRun& run) {
    const std::size_t n = run.captures().size();
    std::string text = n == 1 ? "1 capture" : std::to_string(n) + " captures";
    if (const std::optional<Zero>& zero = run.zero())
        text += ", the zero of " + zero->taken_at + " (" + zero_mode_text(zero->mode) + ")";
    else
        text += ", no zero in force";
    return text + ", plan " + plan_name(run.plan()) + ", criterion " +
           criterion_label(run.criteria()[run.criterion()]);
}

// What an earlier version's record leaves to the defaults, in the dialog's words.
std::string earlier_version_text(const RecordReading& reading, const VerificationRun& run,
                                 const std::string& name) {
    std::string text = name + " was written by an earlier version:";
    if (reading.lacks("plan"))
        text += " no plan or criterion recorded; " + plan_name(run.plan()) + " and " +
                criterion_label(run.criteria()[run.criterion()]) + " are in force;";
    text += " no effective frame counts recorded, so the uncertainties are not known. Lines of this "
            "version's columns would break it as CSV: it is read and reported, not continued.";
    return text;
}
} // namespace

RunOutcome reopen_run(const std::filesystem::path& path, VerificationRun& run, AdjustmentRun& adjustment,
                      const std::string& version, const RunClock& now,
                      const std::optional<std::string>& read_only_reason) {
    if (!run.captures().empty() || run.averaging() != VerificationRun::Averaging::none)
        return refused("Open refused: this run has captures of its own. Open a run's record before the "
                       "first capture.");
    // A copy, not a reference: the run is moved from further down, and the fresh run is made from
    // these settings.
    const Settings settings = run.settings();
    const std::string file = path_text(path);
    std::optional<RecordReading> first;
    {
        // Read into a run of its own first, so that a refusal changes nothing.
        VerificationRun trial(settings);
        AdjustmentRun trial_adjustment(trial);
        RecordRead read = read_into(path, trial, trial_adjustment);
        if (!read.reading)
            return refused(std::move(read.refusal));
        first = std::move(read.reading);
    }
    const RecordReading& reading = *first;
    const std::string name = path_text(path.filename());
    // Appending needs all three: no reason from the caller, an unbroken chain of checks and this
    // version's columns. The messages below are chosen in that order, so the last branch is
    // reached only for an earlier version's record.
    const bool continued = !read_only_reason && reading.continuable() && !reading.earlier_version();
    std::string torn;
    if (continued && reading.torn_line != 0) {
        const TornTail tail = set_torn_tail_aside(path, reading.whole_size);
        if (!tail.ok)
            return refused("Open refused: " + file + ", line " + std::to_string(reading.torn_line) +
                           " is cut short, and it can't be set aside: " + tail.error);
        torn = " Line " + std::to_string(reading.torn_line) + " was cut short: its bytes are kept in " +
               path_text(tail.side.filename()) + ", and the record goes on after line " +
               std::to_string(reading.torn_line - 1) + ".";
    }

    // Read again into the run itself, which gives what the trial gave unless the file changed meanwhile.
    VerificationRun before = std::move(run);
    // Only the contents of the run are replaced; the object stays, so references to it hold. The
    // adjustment is emptied as well, or its old history would mix with the replayed one.
    run = VerificationRun(settings);
    adjustment.reset();
    const RecordRead again = read_into(path, run, adjustment);
    // The torn line isn't compared: once its tail is set aside, the second reading no longer meets
    // it.
    if (!again.reading || again.reading->last_check != reading.last_check ||
        again.reading->chain_broken_line != reading.chain_broken_line ||
        again.reading->absent_columns != reading.absent_columns) {
        run = std::move(before);
        adjustment.reset();
        return refused("Open refused: " + file + " changed while it was read. Open it again.");
    }
    RunOutcome outcome{false, "Reopened " + name + ": " + captures_text(run) + ".", false, false};
    // A read-only run keeps its record too, unwritten, for the file name and last check its report states.
    run.continue_record(RunRecordFile::continued(path, record_header(settings.CHANNELS), reading.last_check));
    if (continued) {
        outcome.message += " New events go to its end." + torn;
        // continue_record has already marked the choices as recorded, so this appends the
        // reopening line alone, with no second plan and criterion. A failed write leaves the run
        // reopened and is only reported in record_failed.
        outcome.record_failed = !run.record_event(reopened_event(run.subject(), now.local, version), now);
    } else if (read_only_reason) {
        run.make_read_only(*read_only_reason);
        outcome.message += " Read only: " + *read_only_reason;
    } else if (!reading.continuable()) {
        run.make_read_only(name + ", line " + std::to_string(reading.chain_broken_line) +
                           " was changed; the record can be read, not continued.");
        outcome.message += " Read only: " + name + ", line " + std::to_string(reading.chain_broken_line) +
                           " was changed (its check doesn't match the lines before it). Its report can be "
                           "saved; the run can't be continued.";
    } else {
        run.make_read_only(name + " was written by an earlier version; it can be read, not continued.");
        outcome.message += " Read only: " + earlier_version_text(reading, run, name);
    }
    // A read-only record keeps its file, torn line included; the message only says that the line
    // isn't in the run.
    if (!continued && reading.torn_line != 0)
        outcome.message += " Line " + std::to_string(reading.torn_line) + " was cut short and is left out.";
    // Set even when the record leaves no zero in force, because the run's former zero is gone with
    // the run it belonged to.
    outcome.zero_changed = true;
    return outcome;
}
