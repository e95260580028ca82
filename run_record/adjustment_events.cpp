/*
 * Builds the record's events for an alignment adjustment. Each function fills only the cells its
 * kind of event has and leaves the others as a new RecordEvent has them.
 */
#include "adjustment_events.h"

RecordEvent adjustment_capture_event(const std::string& event, const RunSubject& subject,
                                     const Capture& capture) {
    // Starting from an ordinary capture event keeps the two kinds' cells the same; only the name
    // "capture" is then replaced.
    RecordEvent e = capture_event(subject, capture);
    e.event = event;
    return e;
}

RecordEvent trial_event(const RunSubject& subject, const std::string& time, const std::string& adjuster,
                        double amount, double toward_deg) {
    RecordEvent e;
    e.time = time;
    e.event = "trial";
    e.subject = subject;
    e.adjustment.adjuster = adjuster;
    e.adjustment.amount = amount;
    e.adjustment.toward_deg = toward_deg;
    return e;
}

RecordEvent advice_event(const RunSubject& subject, const std::string& time,
                         const std::optional<AdviceCells>& advice) {
    RecordEvent e;
    e.time = time;
    e.event = "advice";
    e.subject = subject;
    // Without advice the event is still returned, so the record shows that none could be given.
    if (advice) {
        e.adjustment.advice_concentricity_amount = advice->concentricity_amount;
        e.adjustment.advice_concentricity_toward_deg = advice->concentricity_toward_deg;
        e.adjustment.advice_angularity_amount = advice->angularity_amount;
        e.adjustment.advice_angularity_toward_deg = advice->angularity_toward_deg;
        e.adjustment.advice_basis = advice->basis;
    }
    return e;
}
