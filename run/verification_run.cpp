/*
 * Carries a run through its averagings and keeps its record in step. A start method stores what
 * the zero or capture will need, frame_read feeds the averager, and finish_if_due ends the
 * averaging once the caller's clock says so, giving a zero, a capture or a refusal. Changes reach
 * memory first and the record second, so a failed write is reported but undoes nothing. When a run
 * is reopened, restore takes recorded events in without writing, and continue_record then joins
 * the run to its existing file.
 */
#include "verification_run.h"

#include "path_text.h"
#include "record_lines.h"
#include "record_reader.h"
#include "section_results.h"

#include <algorithm>
#include <utility>

namespace {
constexpr const char* WAIT = "Wait until the averaging under way has ended.";

// "2026-12-15T21:30:05" as the record file's name stamp, "20261215_213005".
std::string name_stamp(const std::string& local_time) {
    std::string stamp;
    for (const char c : local_time) {
        if (c == 'T')
            stamp += '_';
        else if (c != '-' && c != ':')
            stamp += c;
    }
    return stamp;
}

RunOutcome refusal(std::string message) {
    return {true, std::move(message), false, false};
}
RunOutcome told(std::string message) {
    return {false, std::move(message), false, false};
}
} // namespace

std::string trimmed(const std::string& text) {
    constexpr const char* WHITE = " \t\r\n\f\v";
    const std::size_t first = text.find_first_not_of(WHITE);
    if (first == std::string::npos)
        return {};
    // For two spaces, "10 kN" and one more space, first is 2 and the last character to keep is at
    // 6, so 6 - 2 + 1 = 5 characters are kept.
    return text.substr(first, text.find_last_not_of(WHITE) - first + 1);
}

// criteria_ and record_ are built from settings_, which therefore has to stay declared before them
// in the class.
VerificationRun::VerificationRun(Settings settings, std::filesystem::path record_directory)
    : settings_(std::move(settings)), criteria_(criteria_in_force(settings_)),
      record_(std::move(record_directory), record_header(settings_.CHANNELS)) {}

std::optional<RunOutcome> VerificationRun::set_plan(RunPlan plan, const RunClock& now) {
    if (read_only_)
        return refusal("Plan refused: " + *read_only_);
    if (plan == choices_.plan)
        return std::nullopt;
    choices_.plan = plan;
    return record_choice(plan_line(now), now);
}

std::optional<RunOutcome> VerificationRun::set_criterion(std::size_t index, const RunClock& now) {
    // Checked before the index is stored, so that choices_.criterion can be used as an index into
    // criteria_ without a further check.
    if (index >= criteria_.size())
        return refusal("Criterion refused: there are " + std::to_string(criteria_.size()) +
                       " acceptance criteria; the one in force is kept.");
    if (read_only_)
        return refusal("Criterion refused: " + *read_only_);
    if (index == choices_.criterion)
        return std::nullopt;
    choices_.criterion = index;
    return record_choice(criterion_line(now), now);
}

RunOutcome VerificationRun::record_choice(const RecordEvent& event, const RunClock& now) {
    RunOutcome outcome = told({});
    // Until the record has its opening lines, a change is only kept in memory: three changes of
    // plan before the first zero leave one plan line, the last choice's.
    if (choices_recorded_)
        outcome.record_failed = !append(event, now);
    return outcome;
}

RecordEvent VerificationRun::plan_line(const RunClock& now) const {
    return plan_event(subject_, now.local, plan_name(choices_.plan));
}

RecordEvent VerificationRun::criterion_line(const RunClock& now) const {
    return criterion_event(subject_, now.local, criterion_label(criteria_[choices_.criterion]));
}

std::optional<RunOutcome> VerificationRun::start_refusal(Averaging kind) const {
    if (averaging_ != Averaging::none)
        return refusal(WAIT);
    if (read_only_)
        return refusal((kind == Averaging::zero ? std::string("Zero") : std::string("Capture")) +
                       " refused: " + *read_only_);
    if (stopped_reason_)
        return refusal((kind == Averaging::zero ? std::string("Zero") : std::string("Capture")) +
                       " refused: the display has stopped (" + *stopped_reason_ +
                       "). Restart the program to go on.");
    return std::nullopt;
}

void VerificationRun::start(Averaging kind, const RunClock& now, long long duration_ms) {
    // Frames of an earlier averaging, finished or cut short, must not count in this one.
    averager_ = {};
    averaging_ = kind;
    started_ms_ = now.steady_ms;
    duration_ms_ = duration_ms;
}

RunOutcome VerificationRun::start_zero(const RunClock& now, long long duration_ms, ZeroMode mode) {
    if (auto refused = start_refusal(Averaging::zero))
        return *refused;
    // Stored only after the refusal check, so that a start refused during an averaging doesn't
    // change the mode that averaging will use; the capture labels are handled the same way.
    pending_mode_ = mode;
    start(Averaging::zero, now, duration_ms);
    return told({});
}

RunOutcome VerificationRun::start_capture(CaptureLabel label, const RunClock& now, long long duration_ms) {
    if (auto refused = start_refusal(Averaging::capture))
        return *refused;
    label.load = trimmed(label.load);
    pending_label_ = std::move(label);
    start(Averaging::capture, now, duration_ms);
    return told({});
}

RunOutcome VerificationRun::start_adjustment_capture(const RunClock& now, long long duration_ms) {
    if (auto refused = start_refusal(Averaging::adjustment))
        return *refused;
    pending_label_ = {};
    // Drops an earlier capture that was not fetched; otherwise, if this averaging were refused,
    // the old one would be handed out as its result.
    adjustment_capture_.reset();
    start(Averaging::adjustment, now, duration_ms);
    return told({});
}

std::optional<Capture> VerificationRun::take_adjustment_capture() {
    return std::exchange(adjustment_capture_, std::nullopt);
}

void VerificationRun::frame_read(const ChannelMap& raw) {
    // A zero is averaged from raw values because its offsets are later subtracted from raw frames;
    // zeroed frames would give only the shift from the old zero.
    if (averaging_ == Averaging::zero)
        add_frame(averager_, raw);
    else if (averaging_ != Averaging::none)
        add_frame(averager_, minus_zero(raw, zero_ ? zero_->offsets : ChannelMap{}));
}

long long VerificationRun::remaining_ms(const RunClock& now) const {
    if (averaging_ == Averaging::none)
        return 0;
    // With 5000 ms started at 1000, the clock at 4000 leaves 2000; at 7000 the difference is
    // -1000, which is held at 0.
    return std::max(0LL, duration_ms_ - (now.steady_ms - started_ms_));
}

std::optional<RunOutcome> VerificationRun::finish_if_due(const RunClock& now) {
    if (averaging_ == Averaging::none || now.steady_ms - started_ms_ < duration_ms_)
        return std::nullopt;
    // Ended before the result is worked out, so that a refusal also leaves the run free for the
    // next averaging; the averager keeps its frames until the next start.
    const Averaging finished = std::exchange(averaging_, Averaging::none);
    if (finished == Averaging::adjustment)
        return finish_adjustment_capture(now);
    return finished == Averaging::zero ? finish_zero(now) : finish_capture(now);
}

RunOutcome VerificationRun::finish_zero(const RunClock& now) {
    if (const auto why = zero_refusal(averager_))
        return refusal("Zero refused: " + *why + " The previous state is kept.");
    zero_ = make_zero(averager_, now.local);
    zero_->mode = pending_mode_;
    RunOutcome outcome = told("Zeroed from " + std::to_string(zero_->frames) + " frames.");
    outcome.zero_changed = true;
    RecordEvent event =
        zero_event(subject_, zero_->taken_at, zero_->frames, channel_averages(averager_), zero_->offsets);
    event.zero_mode = zero_mode_text(zero_->mode);
    outcome.record_failed = !record(event, now);
    return outcome;
}

std::optional<RunOutcome> VerificationRun::averaged_capture(Capture& capture) const {
    if (const auto why = capture_refusal(averager_))
        return refusal("Capture refused: " + *why);
    try {
        // These are the same offsets frame_read subtracted from the frames: while this averaging
        // ran, no zero could be started and clear_zero did nothing.
        capture = make_capture(averager_, zero_ ? zero_->offsets : ChannelMap{}, settings_);
    } catch (const SectionMapError& e) {
        return refusal(std::string("Capture refused: ") + e.what());
    }
    return std::nullopt;
}

RunOutcome VerificationRun::finish_adjustment_capture(const RunClock& now) {
    Capture capture;
    if (auto refused = averaged_capture(capture))
        return *refused;
    capture.time = now.local;
    capture.label = pending_label_;
    // Held until take_adjustment_capture fetches it. It gets no number, doesn't join captures_ and
    // writes no line here; the workflow that asked for it can record it through record_event.
    adjustment_capture_ = capture;
    return told("Captured from " + std::to_string(capture.frames) + " frames.");
}

RunOutcome VerificationRun::finish_capture(const RunClock& now) {
    Capture capture;
    if (auto refused = averaged_capture(capture))
        return *refused;
    // Counted up only for a capture that was taken, so a refused one leaves no gap. Deleting
    // doesn't lower it: after 1, 2, 3 and the deletion of 3 comes 4.
    capture.number = next_number_++;
    capture.time = now.local;
    capture.label = pending_label_;
    captures_.push_back(capture);
    RunOutcome outcome = told("Capture " + std::to_string(capture.number) + " taken from " +
                              std::to_string(capture.frames) + " frames.");
    outcome.record_failed = !record(capture_event(subject_, capture), now);
    return outcome;
}

std::optional<RunOutcome> VerificationRun::display_stopped(const std::string& reason) {
    // Kept even when no averaging is cut short, as start_refusal refuses later starts on its
    // account.
    stopped_reason_ = reason;
    const Averaging cut_short = std::exchange(averaging_, Averaging::none);
    if (cut_short == Averaging::none)
        return std::nullopt;
    if (cut_short == Averaging::zero)
        return refusal("Zero refused: the reading failed (" + reason + "). The previous state is kept.");
    return refusal("Capture refused: the reading failed (" + reason + ").");
}

std::optional<RunOutcome> VerificationRun::clear_zero(const RunClock& now) {
    // During an averaging this does nothing, since the frames of a capture under way already have
    // the present zero subtracted.
    if (!zero_ || averaging_ != Averaging::none)
        return std::nullopt;
    if (read_only_)
        return refusal("Clear zero refused: " + *read_only_);
    zero_.reset();
    RunOutcome outcome = told("Zero cleared: the amplifier's own values are shown.");
    outcome.zero_changed = true;
    outcome.record_failed = !record(clear_zero_event(subject_, now.local), now);
    return outcome;
}

std::optional<RunOutcome> VerificationRun::delete_capture(std::size_t index, const RunClock& now) {
    if (index >= captures_.size())
        return std::nullopt;
    if (read_only_)
        return refusal("Delete refused: " + *read_only_);
    // Copied out first, because the message and the record line need the capture after it has been
    // erased.
    const Capture deleted = captures_[index];
    captures_.erase(captures_.begin() + static_cast<std::ptrdiff_t>(index));
    RunOutcome outcome =
        told("Capture " + std::to_string(deleted.number) + " deleted; the record keeps it and says so.");
    outcome.record_failed = !record(delete_event(subject_, now.local, deleted), now);
    return outcome;
}

RunReport VerificationRun::report(const std::string& saved_at, const RunFacts& facts) const {
    RunReport report = make_report(saved_at, facts, subject_, zero_, captures_, settings_, choices_);
    report.adjustment = adjustment_;
    if (record_.created())
        report.record_file = path_text(record_.path().filename());
    report.record_check = record_.last_check();
    return report;
}

std::optional<std::string> VerificationRun::restore(const RecordedEvent& recorded,
                                                    const std::optional<Capture>& capture) {
    const RecordEvent& e = recorded.event;
    // Each event carries the subject of its time, so the last one taken in decides whom and what
    // the run is about.
    subject_ = e.subject;
    if (e.event == "zero") {
        zero_ = Zero{e.zero, e.frames.value_or(0), e.time,
                     e.zero_mode == zero_mode_text(ZeroMode::clamped) ? ZeroMode::clamped
                                                                      : ZeroMode::hanging_free};
    } else if (e.event == "clear_zero") {
        zero_.reset();
    } else if (e.event == "capture" && capture) {
        captures_.push_back(*capture);
        // A restored capture 5 makes the next number 6, and it stays 6 if a later event deletes 5.
        next_number_ = std::max(next_number_, capture->number + 1);
    } else if (e.event.starts_with("delete ")) {
        // Deletion goes by number, not by position in the table; a number the run doesn't hold
        // removes nothing.
        std::erase_if(captures_, [&](const Capture& c) { return c.number == recorded.capture_number; });
    } else if (e.event == "plan") {
        const auto plan = std::find_if(RUN_PLANS.begin(), RUN_PLANS.end(),
                                       [&](RunPlan p) { return plan_name(p) == e.plan; });
        if (plan == RUN_PLANS.end())
            return "the plan \"" + e.plan + "\" is not one this program offers.";
        choices_.plan = *plan;
    } else if (e.event == "criterion") {
        // The record holds the label, not the index, so a reordered list of criteria still finds
        // the right one, while a label no longer in the list is refused.
        const auto criterion = std::find_if(criteria_.begin(), criteria_.end(),
                                            [&](const auto& c) { return criterion_label(c) == e.criterion; });
        if (criterion == criteria_.end())
            return "the criterion \"" + e.criterion + "\" is not one of this configuration's.";
        choices_.criterion = static_cast<std::size_t>(criterion - criteria_.begin());
    }
    // Events not named above, such as a baseline or a capture after a move, change only the
    // subject here; take_event passes them on to the adjustment.
    return std::nullopt;
}

void VerificationRun::continue_record(RunRecordFile record) {
    record_ = std::move(record);
    // Without this, the next event would be preceded by a second pair of plan and criterion lines.
    choices_recorded_ = true;
}

bool VerificationRun::record(const RecordEvent& event, const RunClock& now) {
    if (!choices_recorded_) {
        // Handed to the record file even when not yet written: it keeps them, in order, for the next try.
        choices_recorded_ = true;
        (void)append(plan_line(now), now);
        (void)append(criterion_line(now), now);
    }
    // The file writes what it still holds before this line, so this line's success is theirs too.
    return append(event, now);
}

bool VerificationRun::append(const RecordEvent& event, const RunClock& now) {
    return record_.append(record_line(event, settings_.CHANNELS), name_stamp(now.local));
}
