/*
 * Works out when a machine is next due from its dated runs, and puts the answer in words. One pass
 * finds the latest run and the latest PASS; the checks after it return early while `state` still
 * holds its default, overdue, so a due date is only reckoned once they have all been passed.
 */
#include "due_dates.h"

#include <QString>

#include <algorithm>

namespace {

[[nodiscard]] std::string iso(QDate date) {
    return date.toString(Qt::ISODate).toStdString();
}

} // namespace

QDate date_of(const std::string& iso_text) {
    return QDate::fromString(QString::fromStdString(iso_text.substr(0, 10)), Qt::ISODate);
}

DueStatus due_status(const std::vector<DatedVerdict>& runs, QDate today, int interval_days,
                     int due_soon_days) {
    DueStatus status;
    QDate last_pass;
    for (const DatedVerdict& run : runs) {
        if (!run.date.isValid())
            continue;
        // `>=` lets the later entry win among runs of one day, so there the vector's order settles
        // the verdict. An incomplete run can be the latest without hiding an earlier PASS.
        if (!status.last.isValid() || run.date >= status.last) {
            status.last = run.date;
            status.verdict = run.verdict;
        }
        if (run.verdict == "PASS" && (!last_pass.isValid() || run.date > last_pass))
            last_pass = run.date;
    }
    if (!status.last.isValid()) {
        status.words = "no verification on record: due now";
        return status;
    }
    if (status.verdict == "FAIL") {
        status.words = "FAIL on " + iso(status.last) + ": due now";
        return status;
    }
    if (!last_pass.isValid()) {
        status.words = "no PASS on record: due now";
        return status;
    }
    // A PASS on 2027-01-03 with an interval of 30 gives 2027-02-02; seen from 2027-01-21, `days`
    // is 12.
    status.next_due = last_pass.addDays(interval_days);
    const qint64 days = today.daysTo(status.next_due);
    if (days < 0) {
        status.words = "overdue since " + iso(status.next_due);
    } else if (days <= due_soon_days) {
        status.state = DueState::due_soon;
        status.words = days == 0   ? std::string("due today")
                       : days == 1 ? std::string("due in 1 day")
                                   : "due in " + std::to_string(days) + " days";
    } else {
        status.state = DueState::in_time;
        status.words = "due on " + iso(status.next_due);
    }
    return status;
}
