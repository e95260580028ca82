#pragma once
// The lines of a verification run's record: a CSV file (RFC 4180, UTF-8) that a spreadsheet or any
// CSV reader opens. Pure text forming; writing the file is run_record_file's job.

#include "capture.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// The alignment adjustment's cells of an event (adjustment_events.h), in the columns after zero_mode.
struct AdjustmentCells {
    std::string adjuster;             ///< a trial move's adjuster: "concentricity" or "angularity"
    std::optional<double> amount;     ///< a trial move's amount, in the adjuster's unit
    std::optional<double> toward_deg; ///< a trial move's direction
    std::optional<double> advice_concentricity_amount;
    std::optional<double> advice_concentricity_toward_deg;
    std::optional<double> advice_angularity_amount;
    std::optional<double> advice_angularity_toward_deg;
    std::string advice_basis; ///< "model" or "learned"; empty when no advice could be given
};

/// One event of a run, one line of the record. Cells that don't apply to the event stay empty.
struct RecordEvent {
    std::string time; ///< local time, ISO 8601 with seconds
    /// "zero", "clear_zero", "capture", "delete <capture number>", "plan", "criterion", or one of the
    /// adjustment's (adjustment_events.h)
    std::string event;
    RunSubject subject;
    std::string load;
    std::optional<int> orientation_deg;
    std::optional<long long> frames;
    std::map<int, ChannelAverage> channels; ///< ch<N>_mean, ch<N>_std, ch<N>_n_eff
    ChannelMap zero;                        ///< ch<N>_zero
    std::optional<PlaneFigures> plane_a;
    std::optional<PlaneFigures> plane_b;
    std::optional<ProbeEnd> probe_end; ///< probe_end: "upright" or "inverted"
    std::string zero_mode;             ///< zero_mode: "zeroed hanging free" or "zeroed clamped"
    AdjustmentCells adjustment;
    std::string plan;      ///< plan: the run plan chosen, as the dialog names it ("0° and 180°")
    std::string criterion; ///< criterion: the acceptance criterion chosen, "Fatigue tests (5.00 %)"
};

/// "time,event,machine,specimen,operator,load,orientation_deg,frames," then ch<N>_mean,ch<N>_std,
/// ch<N>_zero for each channel in ascending order, then for plane A and B: P_eps_ax,P_eps_bx,P_eps_by,
/// P_eps_b_mag,P_phi_deg,P_percent_bending,P_class, then probe_serial,probe_calibration_due,probe_end,
/// zero_mode, then the adjustment's adjuster,amount,toward_deg,advice_concentricity_amount,
/// advice_concentricity_toward_deg,advice_angularity_amount,advice_angularity_toward_deg,advice_basis,
/// then plan,criterion, then ch<N>_n_eff for each channel in ascending order (the independent frames
/// its mean is worth, ChannelAverage::effective_frames). Ends with CRLF; the record file adds the check
/// column after all of them.
[[nodiscard]] std::string record_header(const std::vector<int>& channels);

/// One event in the header's columns, ending with CRLF. Numbers in the shortest form that reads back
/// as the same double ("nan", "inf", "-inf" as everywhere in the program); texts quoted where RFC 4180
/// asks for it.
[[nodiscard]] std::string record_line(const RecordEvent& event, const std::vector<int>& channels);

// Events as the run records them (verification_run.h).
[[nodiscard]] RecordEvent zero_event(const RunSubject& subject, const std::string& time, long long frames,
                                     const std::map<int, ChannelAverage>& channels, const ChannelMap& zero);
[[nodiscard]] RecordEvent clear_zero_event(const RunSubject& subject, const std::string& time);
[[nodiscard]] RecordEvent capture_event(const RunSubject& subject, const Capture& capture);
[[nodiscard]] RecordEvent delete_event(const RunSubject& subject, const std::string& time,
                                       const Capture& deleted);
/// "plan": the run plan in force from now on, by its name; the other cells but the subject's empty.
[[nodiscard]] RecordEvent plan_event(const RunSubject& subject, const std::string& time,
                                     const std::string& plan);
/// "criterion": the acceptance criterion in force from now on, as the operator chose it.
[[nodiscard]] RecordEvent criterion_event(const RunSubject& subject, const std::string& time,
                                          const std::string& criterion);
