// When a frame is due, on a day passed in: the last PASS plus the interval, at once after a FAIL, and
// the colour's state with its words at the thresholds.
#include "due_dates.h"

#include <gtest/gtest.h>

namespace {

// Text that doesn't parse as yyyy-MM-dd gives an invalid QDate, not an error, so a mistyped date
// in a case doesn't stop the test here.
QDate day(const char* iso) {
    return QDate::fromString(QString::fromLatin1(iso), Qt::ISODate);
}

TEST(DueDates, LastPassPlusTheIntervalWithWordsAtTheThresholds) {
    // Passed on 2026-01-03; 365 days later is 2027-01-03; amber from 30 days before it.
    const std::vector<DatedVerdict> runs{{day("2025-01-10"), "PASS"}, {day("2026-01-03"), "PASS"}};
    // The days sit on both sides of each threshold: 2026-12-03 is 31 days before the due date and
    // still in time, 2026-12-04 is 30 days before it and already amber. The due day itself counts
    // as due soon; overdue starts the day after.
    const struct {
        const char* today;
        DueState state;
        const char* words;
    } cases[] = {
        {"2026-12-03", DueState::in_time, "due on 2027-01-03"},
        {"2026-12-04", DueState::due_soon, "due in 30 days"},
        {"2027-01-02", DueState::due_soon, "due in 1 day"},
        {"2027-01-03", DueState::due_soon, "due today"},
        {"2027-01-04", DueState::overdue, "overdue since 2027-01-03"},
    };
    for (const auto& c : cases) {
        const DueStatus s = due_status(runs, day(c.today), 365, 30);
        EXPECT_EQ(s.state, c.state) << c.today;
        EXPECT_EQ(s.words, c.words) << c.today;
        // Counted from the older PASS of 2025-01-10, the date would be 2026-01-10, so this shows
        // that the latest PASS decides.
        EXPECT_EQ(s.next_due, day("2027-01-03"));
        EXPECT_EQ(s.last, day("2026-01-03"));
    }
}

TEST(DueDates, AFailIsDueNowAndAnIncompleteRunChangesNothing) {
    const QDate today = day("2026-03-01");
    const DueStatus failed =
        due_status({{day("2026-01-03"), "PASS"}, {day("2026-02-10"), "FAIL"}}, today, 365, 30);
    EXPECT_EQ(failed.state, DueState::overdue);
    EXPECT_EQ(failed.words, "FAIL on 2026-02-10: due now");
    EXPECT_FALSE(failed.next_due.isValid());

    // The newer run comes first in this list, so the result must follow the dates and not the
    // positions. 180 days after 2026-02-11 is 2026-08-10.
    const DueStatus passed_again =
        due_status({{day("2026-02-11"), "PASS"}, {day("2026-02-10"), "FAIL"}}, today, 180, 30);
    EXPECT_EQ(passed_again.state, DueState::in_time);
    EXPECT_EQ(passed_again.next_due, day("2026-08-10"));

    // The incomplete run is the latest and gives the verdict shown, but the due date still counts
    // from the PASS of 2026-01-03.
    const DueStatus incomplete =
        due_status({{day("2026-01-03"), "PASS"}, {day("2026-02-20"), "incomplete"}}, today, 365, 30);
    EXPECT_EQ(incomplete.verdict, "incomplete");
    EXPECT_EQ(incomplete.next_due, day("2027-01-03"));

    EXPECT_EQ(due_status({{day("2026-02-20"), "incomplete"}}, today, 365, 30).words,
              "no PASS on record: due now");
    EXPECT_EQ(due_status({}, today, 365, 30).words, "no verification on record: due now");
}

} // namespace
