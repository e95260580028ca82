#pragma once
// The alignment adjustment's events as the run's record holds them: the baseline capture, a trial
// move, a capture after a move, and the advice that follows a capture. Their cells beyond the
// capture's are the adjustment's columns (record_lines.h).

#include "capture.h"
#include "record_lines.h"

#include <string>

/// "baseline" or "after_move": the capture's cells as a verification capture's.
[[nodiscard]] RecordEvent adjustment_capture_event(const std::string& event, const RunSubject& subject,
                                                   const Capture& capture);

/// "trial": `adjuster` ("concentricity" or "angularity") moved by `amount` in its unit toward
/// `toward_deg`.
[[nodiscard]] RecordEvent trial_event(const RunSubject& subject, const std::string& time,
                                      const std::string& adjuster, double amount, double toward_deg);

/// The moves an advice gives, in the adjusters' units, and its basis.
struct AdviceCells {
    double concentricity_amount = 0.0;
    double concentricity_toward_deg = 0.0;
    double angularity_amount = 0.0;
    double angularity_toward_deg = 0.0;
    std::string basis; ///< "model" or "learned"
};

/// "advice": the moves still to make; without `advice`, the line says no advice could be given (its
/// advice cells empty).
[[nodiscard]] RecordEvent advice_event(const RunSubject& subject, const std::string& time,
                                       const std::optional<AdviceCells>& advice);
