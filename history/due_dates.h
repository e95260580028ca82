#pragma once
// When a frame is due: its last PASS plus the interval; after a FAIL (its latest run failed) at once.
// The state comes with its words, so that the colour is never the only sign of it. The day is passed
// in, never read from the clock here.

#include <QDate>

#include <string>
#include <vector>

/// A run as the due date weighs it.
struct DatedVerdict {
    QDate date;
    std::string verdict; ///< "PASS", "FAIL", "incomplete"
};

enum class DueState {
    in_time,  ///< due later than `due_soon_days` from today
    due_soon, ///< due within `due_soon_days` (amber)
    overdue,  ///< due date passed, or due now after a FAIL or without a PASS (red)
};

struct DueStatus {
    DueState state = DueState::overdue;
    QDate last;          ///< the latest run's date; invalid without runs
    std::string verdict; ///< the latest run's verdict
    QDate next_due;      ///< invalid when due now
    std::string words;   ///< "overdue since 2027-01-03", "due in 12 days", "FAIL on 2027-01-03: due now"
};

/// The machine's state on `today` from its runs (in any order).
[[nodiscard]] DueStatus due_status(const std::vector<DatedVerdict>& runs, QDate today, int interval_days,
                                   int due_soon_days);

/// The date part of an ISO 8601 date and time ("2027-01-03T10:15:00"); invalid when it has none.
[[nodiscard]] QDate date_of(const std::string& iso);
