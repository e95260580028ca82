#pragma once
// A verification run as a plain object: the zero in force, the captures in the order taken with their
// numbers, the plan and acceptance criterion chosen, the averaging under way, and the run's record, to
// which every zero, capture, cleared zero, deleted capture and change of plan or criterion is appended
// as it happens. No widget and no timer: whoever drives it (the
// verification dialog, a test) hands it the frames and tells it the time. Depends on the run's
// arithmetic (verification/), its report's content (run_report.h) and its record file (run_record/);
// no Qt.

#include "adjustment_report.h"
#include "capture.h"
#include "channel_stats.h"
#include "run_record_file.h"
#include "run_report.h"
#include "settings.h"
#include "zero.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

struct RecordEvent;
struct RecordedEvent;

/// The time as the run needs it: a steady clock for the averaging, the local time for what it records.
struct RunClock {
    long long steady_ms = 0; ///< any steady clock in milliseconds; only differences count
    std::string local;       ///< local time, ISO 8601 with seconds: "2026-12-15T21:30:05"
};

/// What came of an action, as the operator reads it.
struct RunOutcome {
    bool refused = false; ///< nothing changed in the run
    std::string message;  ///< what happened or why not; empty when there is nothing to say
    bool zero_changed = false;
    bool record_failed = false; ///< the event's line could not be written; it is kept and tried again
};

/// GUI thread (or any one thread); one object per run.
class VerificationRun {
public:
    /// `adjustment`: a capture averaged for another workflow (the alignment adjustment), handed out by
    /// take_adjustment_capture and neither numbered nor kept nor recorded by the run.
    enum class Averaging { none, zero, capture, adjustment };

    /// `record_directory`: where the record goes; empty for the working directory.
    VerificationRun(Settings settings, std::filesystem::path record_directory = {});

    /// Who and what the run is about; goes into every line recorded from now on.
    void set_subject(RunSubject subject) { subject_ = std::move(subject); }
    [[nodiscard]] const RunSubject& subject() const { return subject_; }

    /// The plan the report's verdict needs complete; the free plan until one is chosen. The plan and
    /// criterion in force open the record (a "plan" and a "criterion" line before its first other
    /// line); a change after that is recorded at once. Nothing when `plan` is the plan in force.
    [[nodiscard]] std::optional<RunOutcome> set_plan(RunPlan plan, const RunClock& now);
    /// The acceptance criterion the verdict is judged by, by its index into criteria(); the first until
    /// one is chosen. Recorded as the plan is; nothing when it is the criterion in force. Refused, and
    /// nothing changes, for an index past the last criterion.
    [[nodiscard]] std::optional<RunOutcome> set_criterion(std::size_t index, const RunClock& now);
    [[nodiscard]] RunPlan plan() const { return choices_.plan; }
    [[nodiscard]] std::size_t criterion() const { return choices_.criterion; }
    [[nodiscard]] const RunChoices& choices() const { return choices_; }
    /// The criteria to choose from: the configured ones (the shipped ones when the settings name none).
    [[nodiscard]] const std::vector<AcceptanceCriterion>& criteria() const { return criteria_; }

    /// Starts averaging the raw frames for `duration_ms` into a zero. Refused while an averaging is under
    /// way or after the display stopped.
    [[nodiscard]] RunOutcome start_zero(const RunClock& now, long long duration_ms,
                                        ZeroMode mode = ZeroMode::hanging_free);
    /// Starts averaging the zeroed frames for `duration_ms` into a capture labelled `label`; the load's
    /// white space at either end is dropped, so "10 kN " and "10 kN" are one load. Refused as start_zero.
    [[nodiscard]] RunOutcome start_capture(CaptureLabel label, const RunClock& now, long long duration_ms);

    /// Starts averaging the zeroed frames for `duration_ms` into a capture for another workflow, as
    /// start_capture does; once ended, take_adjustment_capture hands it out. Refused as start_zero.
    [[nodiscard]] RunOutcome start_adjustment_capture(const RunClock& now, long long duration_ms);
    /// The capture of the latest adjustment averaging that ended taken, once; nothing otherwise.
    [[nodiscard]] std::optional<Capture> take_adjustment_capture();
    /// Appends another workflow's event to the run's record; false when its line couldn't be written.
    [[nodiscard]] bool record_event(const RecordEvent& event, const RunClock& now) {
        return record(event, now);
    }
    /// The alignment adjustment's history as the report states it; replaces the one set before.
    void set_adjustment_report(AdjustmentReport adjustment) { adjustment_ = std::move(adjustment); }

    /// One complete frame as the amplifier delivered it, oldest first; averaged when an averaging is
    /// under way, ignored otherwise.
    void frame_read(const ChannelMap& raw);

    [[nodiscard]] Averaging averaging() const { return averaging_; }
    /// Milliseconds left of the averaging under way; 0 when none is.
    [[nodiscard]] long long remaining_ms(const RunClock& now) const;
    /// Ends the averaging under way once its time is up: the zero or the capture is taken, or refused
    /// with the reason. Nothing before its time or when none is under way.
    [[nodiscard]] std::optional<RunOutcome> finish_if_due(const RunClock& now);

    /// The display stopped for good (an error in its refresh): an averaging under way is refused, and
    /// every later zero and capture.
    /// Says so when it cut an averaging short; nothing otherwise.
    [[nodiscard]] std::optional<RunOutcome> display_stopped(const std::string& reason);
    [[nodiscard]] const std::optional<std::string>& stopped_reason() const { return stopped_reason_; }

    /// Back to the amplifier's own values. Nothing to do without a zero or while averaging.
    [[nodiscard]] std::optional<RunOutcome> clear_zero(const RunClock& now);
    /// Removes the capture at `index` (table order); the record keeps it and gains a line saying so.
    /// Nothing to do for an index past the last capture.
    [[nodiscard]] std::optional<RunOutcome> delete_capture(std::size_t index, const RunClock& now);

    /// The report of the run as it stands, judged by the run's plan and criterion. Throws SectionMapError
    /// when a capture's planes can't be formed for its uncertainty.
    [[nodiscard]] RunReport report(const std::string& saved_at, const RunFacts& facts) const;

    /// Rebuilding the run from its record (run_reopening.h), on a run that has recorded nothing: takes
    /// the event in as the run had it then (its subject, zero, capture, deletion, plan or criterion),
    /// records nothing. `capture`: a capture event's capture (recorded_capture). The reason when the
    /// event names a plan or criterion that this configuration doesn't offer.
    [[nodiscard]] std::optional<std::string> restore(const RecordedEvent& recorded,
                                                     const std::optional<Capture>& capture);
    /// The run goes on in `record`, an existing record it was rebuilt from: its plan and criterion are
    /// recorded there already.
    void continue_record(RunRecordFile record);
    /// The run is read and reported, never changed: zero, capture, clear zero, deletion, plan and
    /// criterion are refused, naming `reason`.
    void make_read_only(std::string reason) { read_only_ = std::move(reason); }
    [[nodiscard]] const std::optional<std::string>& read_only() const { return read_only_; }

    [[nodiscard]] const std::optional<Zero>& zero() const { return zero_; }
    [[nodiscard]] const std::vector<Capture>& captures() const { return captures_; }
    [[nodiscard]] const RunRecordFile& record() const { return record_; }
    [[nodiscard]] const Settings& settings() const { return settings_; }

private:
    RunOutcome finish_zero(const RunClock& now);
    RunOutcome finish_capture(const RunClock& now);
    RunOutcome finish_adjustment_capture(const RunClock& now);
    /// The capture of the frames averaged, or the refusal.
    [[nodiscard]] std::optional<RunOutcome> averaged_capture(Capture& capture) const;
    [[nodiscard]] std::optional<RunOutcome> start_refusal(Averaging kind) const;
    void start(Averaging kind, const RunClock& now, long long duration_ms);
    /// Appends the event's line, after the plan's and criterion's lines when it is the record's first;
    /// false when it couldn't be written.
    bool record(const RecordEvent& event, const RunClock& now);
    /// Appends the line of a changed choice once the record is open; nothing to write before.
    RunOutcome record_choice(const RecordEvent& event, const RunClock& now);
    [[nodiscard]] RecordEvent plan_line(const RunClock& now) const;
    [[nodiscard]] RecordEvent criterion_line(const RunClock& now) const;
    bool append(const RecordEvent& event, const RunClock& now);

    Settings settings_;
    std::vector<AcceptanceCriterion> criteria_;
    RunSubject subject_;
    RunChoices choices_;
    RunRecordFile record_;
    bool choices_recorded_ = false; ///< the record opened with the plan and criterion in force

    Averaging averaging_ = Averaging::none;
    FrameAverager averager_;
    long long started_ms_ = 0;
    long long duration_ms_ = 0;
    CaptureLabel pending_label_; ///< the label of the capture under way, as set when it started
    ZeroMode pending_mode_ = ZeroMode::hanging_free; ///< how the probe is held for the zero under way
    std::optional<std::string> stopped_reason_;
    std::optional<std::string> read_only_; ///< why the run can't be changed, when it can't

    std::optional<Zero> zero_;
    std::vector<Capture> captures_; ///< in table order
    int next_number_ = 1;
    std::optional<Capture> adjustment_capture_; ///< taken for another workflow, not yet handed out
    AdjustmentReport adjustment_;
};

/// `text` without white space (space, tab, CR, LF, FF, VT) at either end.
[[nodiscard]] std::string trimmed(const std::string& text);
