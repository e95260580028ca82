#pragma once
// A run rebuilt from its record, as it stood when its last line was written: the subject, the plan and
// criterion, the zero and how the probe was held, every capture with its number and figures, the
// deletions, and the adjustment's baseline, trial moves, captures after moves and advice. The record's
// events are taken in order, each by the run and then by its adjustment, so that the advice after
// each capture is worked out from the captures the run held then, as it was at the time.

#include "adjustment_run.h"
#include "record_reader.h"
#include "verification_run.h"

#include <optional>
#include <string>

/// A capture's (or the adjustment's baseline's or capture-after-move's) capture as its record line
/// holds it: number, time, label, frames, each channel's mean, spread and effective frames, the zero,
/// each plane's figures and class as recorded, and both bending measures from the channel means.
/// Nothing for another event. Throws SectionMapError when a plane can't be formed.
[[nodiscard]] std::optional<Capture> recorded_capture(const RecordedEvent& recorded,
                                                      const Settings& settings);

/// Takes every event of `reading` into `run` and `adjustment`, both as made (nothing recorded, nothing
/// captured). The refusal, "<file>, line <n>: <reason>", when an event can't be taken in (a plan or
/// criterion this configuration doesn't offer, a capture whose planes can't be formed); empty when
/// all were. `run` and `adjustment` are then partly rebuilt: try on a run of its own first.
[[nodiscard]] std::string replay_record(const RecordReading& reading, const std::string& file,
                                        VerificationRun& run, AdjustmentRun& adjustment);

/// Rebuilds `run`, which holds no capture and averages nothing, and its `adjustment` from the record at
/// `path`, read for the run's channels. Refused, and nothing changes (neither the run nor the file),
/// with the reader's or replay_record's message, or when the run already holds captures.
///
/// A record whose checks all match and that this version wrote goes on: a last line cut short is first
/// set aside ("<record>.torn", torn_tail.h) and the file cut back to its whole lines, then a
/// "reopened <version>" line is appended, and the run's new events follow it. A record whose chain
/// breaks, or one an earlier version wrote (lines of this version's width would break it as CSV), is
/// rebuilt read only (VerificationRun::make_read_only), its file untouched. The message says what was
/// rebuilt, and what was set aside, what is read only and why, and which defaults stand in for what an
/// earlier version did not record.
///
/// With `read_only_reason` the record is rebuilt read only whatever it is, for that reason, and its
/// file is never touched (a record kept in the lab's history, which is never edited).
[[nodiscard]] RunOutcome reopen_run(const std::filesystem::path& path, VerificationRun& run,
                                    AdjustmentRun& adjustment, const std::string& version,
                                    const RunClock& now,
                                    const std::optional<std::string>& read_only_reason = std::nullopt);
