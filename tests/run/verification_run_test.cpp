// The verification run on its own, without a window or a timer: each test hands it the frames and
// tells it the time, and reads what it holds and what its record says, as a spreadsheet would.
#include "csv_reader.h"
#include "file_bytes.h"
#include "temp_dir.h"
#include "test_settings.h"
#include "verification_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {
// Adding NaN to a number gives NaN, so plus(OFFSETS, {{6, NAN_VALUE}}) spoils channel 6 alone and
// leaves the other seven channels usable.
constexpr double NAN_VALUE = std::numeric_limits<double>::quiet_NaN();
// Averaging time handed to each start in the fixture tests. average() splits it into 999 ms and 1
// ms to test both sides of the end.
constexpr long long DURATION_MS = 1000;

// Bonding offsets of the eight gauges, as a probe at no load delivers them.
const ChannelMap OFFSETS{{1, 120}, {2, -85}, {3, 40}, {4, -150}, {5, -60}, {6, 210}, {7, -175}, {8, 95}};

// Plane A 2100/2100/1900/1900 (axial 2000, bending 141.421 at 45°, 7.07 %: "Class 10"); plane B 520 and
// three times 500 (axial 505, bending 10 at 0°: "Class 3" on the small-strain table).
const ChannelMap LOADED{{1, 2100}, {2, 2100}, {3, 1900}, {4, 1900}, {5, 520}, {6, 500}, {7, 500}, {8, 500}};

// Adds channel by channel. A channel found only in b starts from 0, one found only in a keeps its
// value. OFFSETS plus LOADED gives channel 1 as 120 + 2100 = 2220, the raw reading of a loaded
// gauge before the zero is taken off.
ChannelMap plus(const ChannelMap& a, const ChannelMap& b) {
    ChannelMap sum = a;
    for (const auto& [channel, value] : b)
        sum[channel] += value;
    return sum;
}

// Each line of a record as column name -> cell, read as a spreadsheet would.
std::vector<std::map<std::string, std::string>> record_lines(const std::filesystem::path& file) {
    std::vector<std::map<std::string, std::string>> lines;
    // A run that has written nothing yet has no file, and then there are no lines to return.
    if (file.empty() || !std::filesystem::exists(file))
        return lines;
    const std::vector<CsvRow> rows = read_csv(file_bytes(file), CsvLineEnds::crlf);
    // Row 0 holds the column names, so data begins at row 1. A file with only that row, or with no
    // row, gives an empty result.
    for (std::size_t r = 1; r < rows.size(); ++r) {
        EXPECT_EQ(rows[r].size(), rows[0].size()) << "line " << r;
        std::map<std::string, std::string> line;
        // Bounded by the shorter of the two rows, so a row of the wrong width is reported above
        // without reading past either end. A column missing from a short row makes a later at()
        // throw, which fails that test.
        for (std::size_t c = 0; c < rows[r].size() && c < rows[0].size(); ++c)
            line[rows[0][c]] = rows[r][c];
        lines.push_back(line);
    }
    return lines;
}

// Fixture for the tests that drive a run step by step. Time moves only through tick(), so the
// number of ticks a test has used fixes the local times it can expect in the record.
class RunTest : public ::testing::Test {
protected:
    // Declared before the run because members are built in this order and destroyed in reverse:
    // the directory has to exist when the run is given its path and to outlast it.
    TempDir work;
    VerificationRun run{test_settings(), work.path()};
    // Starts well above DURATION_MS, so an averaging that compared the bare clock with the
    // duration, instead of the time since its start, would end too early and fail in average().
    long long now_ms = 5000;
    int second = 0;

    // The clock one step later: a second of local time, so each event's time is its own.
    RunClock tick(long long ms) {
        // The two clocks move independently: tick(0) leaves the milliseconds alone but still
        // yields a new local second. A call that turns out to do nothing uses up a second too.
        now_ms += ms;
        ++second;
        // The minute is fixed, so the text is a valid time for the first 59 ticks of a test.
        return {now_ms, "2026-12-16T10:00:" + std::string(second < 10 ? "0" : "") + std::to_string(second)};
    }

    // Hands the run `frames` copies of `frame` over the averaging time, then ends it.
    RunOutcome average(const std::optional<ChannelMap>& frame, int frames = 5) {
        // Without a frame the loop condition fails before the dereference, so the run averages
        // over nothing.
        for (int i = 0; frame && i < frames; ++i)
            run.frame_read(*frame);
        // Asks at 999 ms, when the averaging must still go on, and again at 1000 ms, when it must
        // end. This holds only if the caller started it with DURATION_MS and has not moved the
        // milliseconds since.
        EXPECT_FALSE(run.finish_if_due(tick(DURATION_MS - 1)).has_value()) << "ended before its time";
        const std::optional<RunOutcome> outcome = run.finish_if_due(tick(1));
        EXPECT_TRUE(outcome.has_value());
        EXPECT_EQ(run.averaging(), VerificationRun::Averaging::none);
        // The expectation above does not stop the test, so an empty outcome stands in when none
        // came back.
        return outcome.value_or(RunOutcome{});
    }
    // Uses three ticks: the start, the question just before the end, and the end. The third one's
    // local time becomes the zero's taken_at.
    RunOutcome zero(const std::optional<ChannelMap>& frame) {
        const RunOutcome started = run.start_zero(tick(0), DURATION_MS);
        EXPECT_FALSE(started.refused) << started.message;
        return average(frame);
    }
    // Uses three ticks as zero() does. Only the start is checked here; a refusal at the end comes
    // back in the outcome for the caller to look at.
    RunOutcome capture(const std::string& load, int orientation_deg, const std::optional<ChannelMap>& frame) {
        const RunOutcome started = run.start_capture({load, orientation_deg}, tick(0), DURATION_MS);
        EXPECT_FALSE(started.refused) << started.message;
        return average(frame);
    }
    // The record's lines after the two it opens with, the plan and the criterion in force.
    [[nodiscard]] std::vector<std::map<std::string, std::string>> record() const {
        std::vector<std::map<std::string, std::string>> lines = record_lines(run.record().path());
        // A record not opened yet is a valid state and returns before the check for its two
        // opening lines.
        if (lines.empty())
            return lines;
        EXPECT_GE(lines.size(), 2U);
        for (std::size_t i = 0; i < 2 && i < lines.size(); ++i)
            EXPECT_EQ(lines[i].at("event"), i == 0 ? "plan" : "criterion");
        // The minimum keeps the erase inside the vector when the record is shorter than two lines,
        // so that shows up as a failed expectation and not as undefined behaviour.
        lines.erase(lines.begin(), lines.begin() + std::min<std::ptrdiff_t>(2, std::ssize(lines)));
        return lines;
    }
};

TEST_F(RunTest, ZeroIsTheMeanAtNoLoadUntilClearedAndTheRecordSaysBoth) {
    // This call takes the first tick, which counts in the times below. It leaves no line either:
    // the record ends up with just the zero and the later clearing.
    EXPECT_FALSE(run.clear_zero(tick(0)).has_value()) << "nothing to clear";
    run.set_subject({"Frame 7", "probe 12", "Jürgen", "", ""});
    const RunOutcome zeroed = zero(OFFSETS);
    EXPECT_FALSE(zeroed.refused);
    EXPECT_EQ(zeroed.message, "Zeroed from 5 frames.");
    EXPECT_TRUE(zeroed.zero_changed);
    ASSERT_TRUE(run.zero().has_value());
    EXPECT_EQ(run.zero()->offsets, OFFSETS);
    EXPECT_EQ(run.zero()->frames, 5);
    // Fourth tick: one for the clear above, one for the start, two in average(). The zero bears
    // the time its averaging ended, not the time it began.
    EXPECT_EQ(run.zero()->taken_at, "2026-12-16T10:00:04");
    // The file name is built from the local time of the first recorded event, here the zero at
    // 10:00:04.
    EXPECT_EQ(run.record().path().filename(), "alignment_run_20261216_100004.csv");

    const std::optional<RunOutcome> cleared = run.clear_zero(tick(0));
    ASSERT_TRUE(cleared.has_value());
    EXPECT_EQ(cleared->message, "Zero cleared: the amplifier's own values are shown.");
    EXPECT_TRUE(cleared->zero_changed);
    EXPECT_FALSE(run.zero().has_value());

    const auto lines = record();
    ASSERT_EQ(lines.size(), 2U);
    EXPECT_EQ(lines[0].at("event"), "zero");
    EXPECT_EQ(lines[0].at("operator"), "Jürgen");
    EXPECT_EQ(lines[0].at("frames"), "5");
    EXPECT_EQ(std::stod(lines[0].at("ch4_zero")), -150.0);
    // In a zero's line the mean is the offset as measured. Taking the new zero off it would give
    // 0.
    EXPECT_EQ(std::stod(lines[0].at("ch4_mean")), -150.0);
    EXPECT_EQ(lines[1].at("event"), "clear_zero");
    EXPECT_EQ(lines[1].at("time"), "2026-12-16T10:00:05");
    // With no zero in force the cell is blank; a 0 would read as a zero that was measured as 0.
    EXPECT_EQ(lines[1].at("ch4_zero"), "");
}

TEST_F(RunTest, CaptureOfZeroedMeansWithItsFiguresNumberAndRecordLine) {
    zero(OFFSETS);
    // The comma and the quotation marks have to survive the CSV quoting. The subject is changed
    // after the zero, so the new name is looked for in the capture's line.
    run.set_subject({"Frame 7, \"left\"", "", "", "", ""});
    ASSERT_FALSE(run.start_capture({"10 kN", 180}, tick(0), DURATION_MS).refused);
    EXPECT_EQ(run.averaging(), VerificationRun::Averaging::capture);
    // This clock is made by hand and leaves now_ms unmoved, so average() below still starts from
    // the full duration. 1000 ms less the 400 ms gone leaves 600.
    EXPECT_EQ(run.remaining_ms({now_ms + 400, ""}), 600);
    // Calls average() directly because the capture was already started above. The four frames must
    // turn up in the message.
    const RunOutcome taken = average(plus(OFFSETS, LOADED), 4);
    EXPECT_EQ(taken.message, "Capture 1 taken from 4 frames.");
    EXPECT_FALSE(taken.zero_changed);
    EXPECT_EQ(run.remaining_ms(tick(0)), 0);

    ASSERT_EQ(run.captures().size(), 1U);
    const Capture& c = run.captures().front();
    EXPECT_EQ(c.number, 1);
    EXPECT_EQ(c.label.load, "10 kN");
    EXPECT_EQ(c.label.orientation_deg, 180);
    // The capture carries the zero it was taken with, so its means can be traced back to the raw
    // readings.
    EXPECT_EQ(c.zero, OFFSETS);
    // (2100 + 2100 + 1900 + 1900) / 4 = 2000. Had the offsets been left in, their mean of -18.75
    // would have pulled this down to 1981.25.
    EXPECT_DOUBLE_EQ(c.a.result.eps_ax, 2000.0);
    EXPECT_EQ(c.a.class_name, "Class 10");
    EXPECT_NEAR(c.a.measures.gauge_max, 100.0, 1e-9) << "the largest gauge deviation, taken with the capture";
    EXPECT_EQ(c.b.class_name, "Class 3");

    const auto lines = record();
    ASSERT_EQ(lines.size(), 2U);
    EXPECT_EQ(lines[1].at("event"), "capture");
    EXPECT_EQ(lines[1].at("machine"), "Frame 7, \"left\"");
    EXPECT_EQ(lines[1].at("load"), "10 kN");
    EXPECT_EQ(lines[1].at("orientation_deg"), "180");
    // The recorded mean is already zeroed: 2220 raw less 120. The zero stands beside it in the
    // same line, so the raw value can be worked out again.
    EXPECT_DOUBLE_EQ(std::stod(lines[1].at("ch1_mean")), 2100.0);
    EXPECT_DOUBLE_EQ(std::stod(lines[1].at("ch1_zero")), 120.0);
    EXPECT_DOUBLE_EQ(std::stod(lines[1].at("A_phi_deg")), 45.0);
}

// No zero is taken here, so LOADED is used as it stands. The first two labels differ only in white
// space at their ends and must count as one load, in the captures, the record and the report.
TEST_F(RunTest, LoadsPairByTheirTrimmedText) {
    capture(" 10 kN\t", 0, LOADED);
    capture("10 kN ", 180, LOADED);
    capture("20 kN", 0, LOADED);
    EXPECT_EQ(run.captures()[0].label.load, "10 kN");
    EXPECT_EQ(record()[1].at("load"), "10 kN");
    const RunReport report = run.report("2026-12-16T10:01:00", {});
    // Two loads give four entries, two for each. Were the texts compared untrimmed, the first two
    // captures would count as different loads and neither would find its partner.
    ASSERT_EQ(report.separations.size(), 4U) << "one load of 10 kN, one of 20 kN";
    EXPECT_EQ(report.separations[0].load, "10 kN");
    // Nothing is missing for 10 kN, since it was captured at both 0° and 180°.
    EXPECT_EQ(report.separations[0].missing, "");
}

// White space inside the text is kept, as the double space in "10  kN" shows, and a text of
// nothing but white space becomes empty.
TEST(Trimmed, WhiteSpaceAtEitherEndOnly) {
    const std::vector<std::pair<std::string, std::string>> cases{
        {"10 kN", "10 kN"}, {"  10 kN ", "10 kN"}, {"\t10  kN\r\n", "10  kN"}, {"   ", ""}, {"", ""}};
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(trimmed(text), expected) << '"' << text << '"';
}

// A zero or capture refused leaves the run as it was: the zero in force, the captures, the record.
struct RefusalCase {
    // Becomes part of the test's name, so it must be unique among the cases and hold only
    // characters GoogleTest accepts there: letters, digits and underscores.
    const char* name;
    bool zeroing;                     // a zero, else a capture
    std::optional<ChannelMap> frame;  // none: no frame arrives
    std::optional<std::string> stops; // the display stops with this reason while it averages
    // Compared with the outcome's message in full, so any change of wording in the run has to be
    // made here as well.
    std::string message;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// RefusalCase. Without it a failing case would be shown as raw bytes.
void PrintTo(const RefusalCase& c, std::ostream* os) {
    *os << c.name;
}

// RunTest already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class RunRefusal : public RunTest, public ::testing::WithParamInterface<RefusalCase> {};

// Takes a zero and a capture first, so that there is a state to lose, then starts a further
// averaging that must be refused at its end.
TEST_P(RunRefusal, ChangesNothingAndSaysWhy) {
    const RefusalCase& c = GetParam();
    zero(OFFSETS);
    capture("10 kN", 0, plus(OFFSETS, LOADED));
    const std::string taken_at = run.zero()->taken_at;

    const RunClock start = tick(0);
    // The start itself must succeed: what is refused is the result of the averaging, not the
    // request for it.
    ASSERT_FALSE((c.zeroing ? run.start_zero(start, DURATION_MS)
                            : run.start_capture({"20 kN", 180}, start, DURATION_MS))
                     .refused);
    if (c.frame)
        run.frame_read(*c.frame);
    RunOutcome outcome;
    if (c.stops) {
        // The refusal comes at once from the stop. Asking again when the averaging time is over
        // must yield nothing, or the same averaging would be reported twice.
        outcome = run.display_stopped(*c.stops).value_or(RunOutcome{});
        EXPECT_FALSE(run.finish_if_due(tick(DURATION_MS)).has_value());
    } else {
        outcome = run.finish_if_due(tick(DURATION_MS)).value_or(RunOutcome{});
    }

    EXPECT_TRUE(outcome.refused);
    EXPECT_EQ(outcome.message, c.message);
    EXPECT_FALSE(outcome.zero_changed);
    EXPECT_EQ(run.averaging(), VerificationRun::Averaging::none);
    ASSERT_TRUE(run.zero().has_value());
    EXPECT_EQ(run.zero()->offsets, OFFSETS);
    // The offsets alone would not show a replaced zero: in the case where the reading fails, the
    // frame is OFFSETS again and a new zero would have equal values. The time tells them apart.
    EXPECT_EQ(run.zero()->taken_at, taken_at);
    EXPECT_EQ(run.captures().size(), 1U);
    // The zero and the first capture; a refused averaging writes no line.
    EXPECT_EQ(record().size(), 2U);
}

// A single frame is enough for each bad channel, as a mean that includes NaN or infinity is not
// finite. Taking the zero off does not mend it: infinity less 95 is still infinity.
INSTANTIATE_TEST_SUITE_P(
    Cases, RunRefusal,
    ::testing::Values(
        RefusalCase{
            "zeroWithoutFrames", true, std::nullopt, std::nullopt,
            "Zero refused: No complete frame arrived during the averaging time. The previous state is "
            "kept."},
        RefusalCase{"zeroOfANanChannel", true, plus(OFFSETS, {{6, NAN_VALUE}}), std::nullopt,
                    "Zero refused: The mean of channel 6 is nan, not a finite value. The previous state is "
                    "kept."},
        RefusalCase{"zeroWhileTheReadingFails", true, OFFSETS, "GSV86readMultiple error: port gone",
                    "Zero refused: the reading failed (GSV86readMultiple error: port gone). The previous "
                    "state is kept."},
        RefusalCase{"captureWithoutFrames", false, std::nullopt, std::nullopt,
                    "Capture refused: no complete frame arrived during the capture time."},
        // One NaN sample made the plane "out of class" once; a capture is refused as a zero is.
        RefusalCase{"captureOfANanChannel", false, plus(LOADED, {{3, NAN_VALUE}}), std::nullopt,
                    "Capture refused: the mean of channel 3 is nan, not a finite value."},
        RefusalCase{"captureOfAnInfiniteChannel", false,
                    plus(LOADED, {{8, std::numeric_limits<double>::infinity()}}), std::nullopt,
                    "Capture refused: the mean of channel 8 is inf, not a finite value."},
        RefusalCase{"captureWhileTheReadingFails", false, LOADED, "port gone",
                    "Capture refused: the reading failed (port gone)."}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

TEST_F(RunTest, StartsAreRefusedWhileAveragingAndAfterTheDisplayStopped) {
    ASSERT_FALSE(run.start_zero(tick(0), DURATION_MS).refused);
    // Both starts are made while the list is built, before the loop body first runs, so each meets
    // the averaging begun above.
    for (const RunOutcome& again :
         {run.start_zero(tick(0), DURATION_MS), run.start_capture({"5 kN", 0}, tick(0), DURATION_MS)}) {
        EXPECT_TRUE(again.refused);
        EXPECT_EQ(again.message, "Wait until the averaging under way has ended.");
    }
    EXPECT_EQ(run.averaging(), VerificationRun::Averaging::zero) << "the zero under way goes on";
    // While the first zero is still averaging there is none in force to clear.
    EXPECT_FALSE(run.clear_zero(tick(0)).has_value());

    (void)run.display_stopped("The display is not running.");
    // The second stop returns nothing, yet its reason replaces the first: the refusals below quote
    // "again".
    EXPECT_FALSE(run.display_stopped("again").has_value()) << "nothing was under way to refuse";
    const RunOutcome capture = run.start_capture({"5 kN", 0}, tick(0), DURATION_MS);
    EXPECT_TRUE(capture.refused);
    EXPECT_EQ(capture.message,
              "Capture refused: the display has stopped (again). Restart the program to go on.");
    EXPECT_EQ(run.start_zero(tick(0), DURATION_MS).message,
              "Zero refused: the display has stopped (again). Restart the program to go on.");
    EXPECT_EQ(run.averaging(), VerificationRun::Averaging::none);
}

TEST_F(RunTest, DeletedCaptureLeavesTheRunAndTheRecordSaysSo) {
    for (const char* load : {"5 kN", "10 kN", "15 kN"})
        capture(load, 90, LOADED);
    // The argument is a position counted from 0, not a capture's number. With three captures, 3 is
    // just past the end: nothing is deleted and no line is written.
    EXPECT_FALSE(run.delete_capture(3, tick(0)).has_value());
    // Position 1 holds capture number 2, which is the number the message and the record give.
    const std::optional<RunOutcome> deleted = run.delete_capture(1, tick(0));
    ASSERT_TRUE(deleted.has_value());
    EXPECT_EQ(deleted->message, "Capture 2 deleted; the record keeps it and says so.");
    ASSERT_EQ(run.captures().size(), 2U);
    EXPECT_EQ(run.captures()[1].number, 3) << "numbers stay with their captures";
    capture("20 kN", 90, LOADED);
    // The next number follows the highest one given, not the count: two captures remain, but
    // number 3 is taken.
    EXPECT_EQ(run.captures().back().number, 4) << "and are never given again";

    const auto lines = record();
    // Three captures, the deletion and the fourth capture. The deletion is a line of its own that
    // repeats the load and orientation of the capture it concerns.
    ASSERT_EQ(lines.size(), 5U);
    EXPECT_EQ(lines[3].at("event"), "delete 2");
    EXPECT_EQ(lines[3].at("load"), "10 kN");
    EXPECT_EQ(lines[3].at("orientation_deg"), "90");
    EXPECT_EQ(lines[1].at("load"), "10 kN") << "the deleted capture's line stays";
}

TEST_F(RunTest, ReportHoldsTheRunAsItStands) {
    run.set_subject({"Frame 7", "probe 12", "Ann", "", ""});
    zero(OFFSETS);
    capture("10 kN", 0, plus(OFFSETS, LOADED));
    const RunReport report = run.report("2026-12-16T11:00:00", {"0.1", "config.yaml", 3, 50.0});
    EXPECT_EQ(report.saved_at, "2026-12-16T11:00:00");
    EXPECT_EQ(report.subject.operator_name, "Ann");
    EXPECT_EQ(report.facts.com_port, 3);
    ASSERT_TRUE(report.zero.has_value());
    ASSERT_EQ(report.captures.size(), 1U);
    // Compared exactly: the report must hand on the very figure the run holds, not a rounded one.
    EXPECT_EQ(report.captures[0].a.measures.gauge_max, run.captures()[0].a.measures.gauge_max);
}

// The plan and criterion in force open the record, named as the operator chose them, and each change
// follows at once; choosing the one in force again writes nothing.
TEST_F(RunTest, ThePlanAndCriterionInForceOpenTheRecordAndEachChangeFollows) {
    EXPECT_EQ(run.plan(), RunPlan::free);
    EXPECT_EQ(run.criterion(), 0U);
    ASSERT_TRUE(run.set_plan(RunPlan::deg_0_180, tick(0)).has_value());
    EXPECT_FALSE(run.set_plan(RunPlan::deg_0_180, tick(0)).has_value()) << "the plan in force";
    EXPECT_FALSE(run.set_criterion(0, tick(0)).has_value()) << "the criterion in force";
    // The plan was changed before any event, so it is not logged as a change. It shows up as the
    // opening plan line once the zero creates the record.
    EXPECT_FALSE(run.record().created()) << "a choice alone opens no record";

    run.set_subject({"Frame 7", "", "", "", ""});
    zero(OFFSETS);
    const std::string zeroed_at = run.zero()->taken_at;
    const std::optional<RunOutcome> criterion = run.set_criterion(2, tick(0));
    ASSERT_TRUE(criterion.has_value());
    EXPECT_FALSE(criterion->refused);
    EXPECT_FALSE(criterion->record_failed);
    EXPECT_FALSE(run.set_criterion(2, tick(0)).has_value());
    // Kept so that the line can be matched with this call's time; the repeated choice after it
    // ticks the clock again but must write nothing.
    const RunClock replanned = tick(0);
    ASSERT_TRUE(run.set_plan(RunPlan::upright_inverted_0_180, replanned).has_value());
    EXPECT_FALSE(run.set_plan(RunPlan::upright_inverted_0_180, tick(0)).has_value());
    EXPECT_EQ(run.plan(), RunPlan::upright_inverted_0_180);
    EXPECT_EQ(run.criterion(), 2U);

    // Read as plain rows because the maps from record_lines() lose the order of the columns.
    const std::vector<CsvRow> rows = read_csv(file_bytes(run.record().path()), CsvLineEnds::crlf);
    ASSERT_FALSE(rows.empty());
    const auto basis = std::find(rows[0].begin(), rows[0].end(), "advice_basis");
    // The distance counts advice_basis itself and two columns after it. If the column is absent
    // the distance is 0 and the test stops here, before basis + 3 would run past the end.
    ASSERT_GE(std::distance(basis, rows[0].end()), 3) << "plan and criterion follow advice_basis";
    EXPECT_EQ(std::vector<std::string>(basis + 1, basis + 3),
              (std::vector<std::string>{"plan", "criterion"}));

    // Uses record_lines() and not record(), since the two opening lines that record() strips are
    // what is examined here.
    const auto lines = record_lines(run.record().path());
    std::vector<std::string> events;
    for (const auto& line : lines)
        events.push_back(line.at("event"));
    EXPECT_EQ(events, (std::vector<std::string>{"plan", "criterion", "zero", "criterion", "plan"}));
    ASSERT_EQ(lines.size(), 5U);
    // Opened at the first event's time, with the subject as every line has it.
    EXPECT_EQ(lines[0].at("time"), zeroed_at);
    EXPECT_EQ(lines[0].at("machine"), "Frame 7");
    EXPECT_EQ(lines[0].at("plan"), "0° and 180°");
    // Each of the two columns is filled only in lines of its own event; the zero's line below
    // leaves both blank.
    EXPECT_EQ(lines[0].at("criterion"), "");
    EXPECT_EQ(lines[1].at("time"), zeroed_at);
    EXPECT_EQ(lines[1].at("criterion"), "Static tests, ductile metals (10.00 %)");
    EXPECT_EQ(lines[1].at("plan"), "");
    EXPECT_EQ(lines[2].at("plan"), "");
    EXPECT_EQ(lines[2].at("criterion"), "");
    EXPECT_EQ(lines[3].at("criterion"), "Fatigue tests (5.00 %)");
    EXPECT_EQ(lines[4].at("plan"), "Upright and inverted, each at 0° and 180°");
    EXPECT_EQ(lines[4].at("time"), replanned.local);
}

TEST_F(RunTest, ACriterionPastTheLastIsRefusedAndTheOneInForceKept) {
    // Three criteria make 0 to 2 the valid choices, so the 3 tried below is the first one past the
    // end.
    ASSERT_EQ(run.criteria().size(), 3U);
    ASSERT_TRUE(run.set_criterion(1, tick(0)).has_value());
    const std::optional<RunOutcome> past = run.set_criterion(3, tick(0));
    ASSERT_TRUE(past.has_value());
    // An invalid choice returns an outcome that says it was refused, whereas choosing the one in
    // force returns nothing.
    EXPECT_TRUE(past->refused);
    EXPECT_EQ(past->message, "Criterion refused: there are 3 acceptance criteria; the one in force is kept.");
    EXPECT_EQ(run.criterion(), 1U);
    // The capture is needed to open the record. Its second line, at index 1, then names the
    // criterion that was kept.
    capture("10 kN", 0, LOADED);
    EXPECT_EQ(record_lines(run.record().path())[1].at("criterion"),
              "Static tests, brittle metals and composites (8.00 %)");
}

// The report is judged by the run's own plan and criterion, as they stand when it is made.
TEST_F(RunTest, TheReportIsJudgedByTheRunsPlanAndCriterion) {
    capture("10 kN", 0, LOADED);
    capture("10 kN", 180, LOADED);
    const RunReport free = run.report("2026-12-16T11:00:00", {});
    EXPECT_EQ(free.plan.plan, RunPlan::free);
    // The free plan asks for no particular orientation, so 0° and 180° leave nothing open.
    EXPECT_TRUE(free.plan.complete);
    EXPECT_EQ(free.acceptance.criterion.name, "Static tests, ductile metals");
    EXPECT_NE(free.acceptance.outcome, Outcome::incomplete);

    // No capture is added from here on: the same two are judged anew, and the change of plan alone
    // turns the outcome to incomplete.
    ASSERT_TRUE(run.set_plan(RunPlan::deg_0_90_180_270, tick(0)).has_value());
    ASSERT_TRUE(run.set_criterion(2, tick(0)).has_value());
    const RunReport quarters = run.report("2026-12-16T11:00:01", {});
    EXPECT_EQ(quarters.plan.plan, RunPlan::deg_0_90_180_270);
    EXPECT_FALSE(quarters.plan.complete);
    EXPECT_EQ(quarters.acceptance.outcome, Outcome::incomplete);
    // The plan wants 0°, 90°, 180° and 270° at each load; 10 kN has 0° and 180°, so two are named
    // as missing.
    EXPECT_EQ(quarters.acceptance.incomplete_because, "10 kN: no 90° and no 270° capture");
    EXPECT_EQ(quarters.acceptance.criterion.name, "Fatigue tests");
    EXPECT_DOUBLE_EQ(quarters.acceptance.criterion.max_percent, 5.0);
}

TEST(RunRecord, AnEventNotWrittenIsReportedAndWrittenWithTheNext) {
    TempDir work;
    // Left uncreated, so the first attempt to write the record fails.
    const std::filesystem::path missing = work.path() / "not yet";
    VerificationRun run(test_settings(), missing);
    long long ms = 0;
    // Start and end share one local time, so each capture's line can be told by the text passed
    // in. The milliseconds run on from 0 to 100 and then to 200.
    const auto capture = [&](const std::string& local) {
        EXPECT_FALSE(run.start_capture({"5 kN", 0}, {ms, local}, 100).refused);
        run.frame_read(LOADED);
        ms += 100;
        return run.finish_if_due({ms, local}).value_or(RunOutcome{});
    };
    const RunOutcome first = capture("2026-12-16T10:00:00");
    EXPECT_FALSE(first.refused) << "the capture stands";
    // A failed write is reported apart from a refusal: the capture is kept in the run and its line
    // waits.
    EXPECT_TRUE(first.record_failed);
    EXPECT_EQ(run.captures().size(), 1U);

    // With the directory there, the next event writes the three waiting lines first and then its
    // own, four in all.
    std::filesystem::create_directory(missing);
    EXPECT_FALSE(capture("2026-12-16T10:00:05").record_failed);
    const auto lines = record_lines(run.record().path());
    // The plan and criterion that open the record waited with the first capture's line.
    ASSERT_EQ(lines.size(), 4U);
    // Waiting lines keep their order and the time of their own event, not the time they reached
    // the file.
    const std::vector<std::pair<std::string, std::string>> expected{{"plan", "2026-12-16T10:00:00"},
                                                                    {"criterion", "2026-12-16T10:00:00"},
                                                                    {"capture", "2026-12-16T10:00:00"},
                                                                    {"capture", "2026-12-16T10:00:05"}};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(lines[i].at("event"), expected[i].first) << "line " << i;
        EXPECT_EQ(lines[i].at("time"), expected[i].second) << "line " << i;
    }
    EXPECT_EQ(run.record().path().filename(), "alignment_run_20261216_100000.csv")
        << "named when its first event happened";
}
} // namespace
