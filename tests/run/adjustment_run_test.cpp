// The alignment adjustment as an activity of a verification run, without a window or a timer: a frame
// whose misalignment the test models (a probe with a bending of its own, a frame answering the
// adjusters through a response matrix the test chooses), the run averaging the captures and recording
// the events, the adjustment advising; and every bad input refused with nothing changed.
#include "adjustment_run.h"
#include "csv_reader.h"
#include "file_bytes.h"
#include "temp_dir.h"
#include "test_settings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iomanip>
#include <limits>
#include <map>
#include <numbers>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {
constexpr long long DURATION_MS = 1000;
// Both planes share this mean strain. The modelled bending is added to one gauge and taken from
// the opposite one, so each plane's four channels still average 1600 whatever the bending.
constexpr double AXIAL = 1600.0;
// The order counts: the record test compares these names with a contiguous stretch of the header,
// so a column moved or inserted between them fails there.
const std::vector<std::string> ADJUSTMENT_COLUMNS{"adjuster",
                                                  "amount",
                                                  "toward_deg",
                                                  "advice_concentricity_amount",
                                                  "advice_concentricity_toward_deg",
                                                  "advice_angularity_amount",
                                                  "advice_angularity_toward_deg",
                                                  "advice_basis"};

// A fixture of the usual proportions: 200 mm between the grips, planes at 70 and 130 mm.
AdjustmentFixture fixture() {
    AdjustmentFixture f;
    f.free_length_mm = 200.0;
    // The planes sit 30 mm either side of mid-length: 100 - 70 = 130 - 100 = 30.
    f.plane_a_height_mm = 70.0;
    f.plane_b_height_mm = 130.0;
    f.gauge_radius_mm = 5.0;
    f.pivot_height_mm = 40.0;
    return f;
}

Settings settings_with(bool with_fixture) {
    Settings s = test_settings();
    if (with_fixture)
        s.ADJUSTMENT = fixture();
    return s;
}

// The frame and probe as they physically are: the machine bends the probe by `frame_bending` plus
// the response to the adjusters' position, in the machine's coordinates; the probe bends by `probe`
// in its own gauge coordinates, whichever way it is turned.
struct TruthFrame {
    // The adjustment is handed none of these members. It gets only the frames made from them and
    // the amounts typed in, so its results can be checked against values it could not have read.
    PlanePair frame_bending{{60.0, -25.0}, {-40.0, 70.0}};
    PlanePair probe{{8.0, 3.0}, {-5.0, 6.0}};
    ResponseMatrix response{{-30.0, 10.0}, {120.0, 40.0}, {35.0, -5.0}, {110.0, 30.0}};
    // Starts at zero, so machine() equals frame_bending until the first move.
    AdjusterMoves position;

    [[nodiscard]] PlanePair machine() const { return frame_bending + bending_change(response, position); }

    // The gauges' values of a probe turned by `orientation_deg`: the machine's bending turned back into
    // the probe's gauge coordinates, plus its own.
    [[nodiscard]] ChannelMap frame(int orientation_deg = 0) const {
        // The angle is negative because the gauges turn with the probe: a direction fixed in the
        // machine appears turned back by the same angle. At 180° the factor is -1, so plane A's
        // 60-25i plus the probe's 8+3i reads -52+28i, against 68-22i at 0°. Half the sum of the
        // two is the probe's 8+3i, half the difference the machine's 60-25i.
        const Planar turn = std::polar(1.0, -orientation_deg * std::numbers::pi / 180.0);
        const PlanePair m = machine();
        const Planar a = m.a * turn + probe.a;
        const Planar b = m.b * turn + probe.b;
        // Channels 1 to 4 are plane A at 0°, 90°, 180° and 270°, and 5 to 8 plane B likewise. With
        // 68-22i on plane A, channels 1 to 4 read 1668, 1578, 1532 and 1622.
        return {{1, AXIAL + a.real()}, {2, AXIAL + a.imag()}, {3, AXIAL - a.real()}, {4, AXIAL - a.imag()},
                {5, AXIAL + b.real()}, {6, AXIAL + b.imag()}, {7, AXIAL - b.real()}, {8, AXIAL - b.imag()}};
    }
    // Moves add up and nothing takes them back: a trial move stays in the frame while the next one
    // is made, as on a real machine.
    void move(const AdjusterMoves& moves) { position = position + moves; }
};

using RecordLine = std::map<std::string, std::string>;

std::vector<CsvRow> record_rows(const std::filesystem::path& file) {
    // A run that has recorded nothing may have no path or no file yet. Both give no rows, so a
    // caller that needs a record has to assert that there are some.
    if (file.empty() || !std::filesystem::exists(file))
        return {};
    return read_csv(file_bytes(file), CsvLineEnds::crlf);
}

// The record's lines after the plan and criterion it opens with.
std::vector<RecordLine> record_lines(const std::filesystem::path& file) {
    const std::vector<CsvRow> rows = record_rows(file);
    std::vector<RecordLine> lines;
    // Starts after the header. With no rows at all the loop doesn't run, so rows[0] is never
    // touched.
    for (std::size_t r = 1; r < rows.size(); ++r) {
        // EXPECT, not ASSERT: a fatal assertion returns without a value, which a function
        // returning a vector can't do. The inner loop therefore stops at the shorter of the two
        // lengths.
        EXPECT_EQ(rows[r].size(), rows[0].size()) << "line " << r;
        RecordLine line;
        for (std::size_t c = 0; c < rows[r].size() && c < rows[0].size(); ++c)
            line[rows[0][c]] = rows[r][c];
        // Rows 1 and 2 are checked to be the plan and the criterion and then dropped, so index 0
        // of the result is the file's fourth row, the first event a test caused.
        if (r > 2)
            lines.push_back(line);
        else
            EXPECT_EQ(line.at("event"), r == 1 ? "plan" : "criterion");
    }
    return lines;
}

double cell(const RecordLine& line, const std::string& column) {
    // Throws on a missing column and on an empty cell, which ends the test as failed. Cells
    // expected to be blank are therefore compared as text instead.
    return std::stod(line.at(column));
}

// Drives the run and the adjustment in the order the program would: start an averaging, feed
// frames, end it when due, and hand the outcome to the adjustment.
class AdjustmentRunTest : public ::testing::Test {
protected:
    explicit AdjustmentRunTest(bool with_fixture = true) : run(settings_with(with_fixture), work.path()) {}

    // The order of these three members matters: the run is built on the directory's path and the
    // adjustment on the run. They are destroyed in reverse, so the directory outlives both.
    TempDir work;
    VerificationRun run;
    AdjustmentRun adjustment{run};
    TruthFrame truth;
    long long now_ms = 5000;
    int second = 0;

    RunClock tick(long long ms) {
        // Two clocks advance here: the milliseconds by `ms`, which decides when an averaging is
        // due, and the written time by one second per call. So tick(0) gives an event a new time
        // of its own without bringing the end of an averaging nearer.
        now_ms += ms;
        ++second;
        return {now_ms, "2026-12-16T10:" + std::string(second / 60 < 10 ? "0" : "") +
                            std::to_string(second / 60) + ":" + (second % 60 < 10 ? "0" : "") +
                            std::to_string(second % 60)};
    }

    // Hands the run six frames over the averaging time and ends it, as the countdown does. The gauges
    // read 1 above and below their values in turn: the mean is exact, the readings scatter.
    RunOutcome average(const std::optional<ChannelMap>& frame) {
        // Without a frame the loop is skipped but the averaging still runs to its end, which is
        // how a capture with no frames arises. The count must be even: six frames give each
        // channel three +1 and three -1, while five would shift the mean by 0.2.
        for (int i = 0; frame && i < 6; ++i) {
            ChannelMap noisy = *frame;
            for (auto& [channel, value] : noisy)
                value += (i + channel) % 2 == 0 ? 1.0 : -1.0;
            run.frame_read(noisy);
        }
        // The clock must pass the whole duration before finish_if_due, or the averaging isn't over
        // and there is no outcome to hand on.
        const RunClock end = tick(DURATION_MS);
        const std::optional<RunOutcome> ended = run.finish_if_due(end);
        EXPECT_TRUE(ended.has_value());
        // The outcome goes through the adjustment, which turns the run's averaging into a baseline
        // or a capture after a move. If nothing ended, the test has already failed and an empty
        // outcome only lets it run on.
        return adjustment.averaging_ended(ended.value_or(RunOutcome{}), end);
    }
    RunOutcome baseline(const std::optional<ChannelMap>& frame) {
        // Only the start is checked here. The outcome of the averaging is returned unchecked,
        // because the refusal test needs baselines that fail at their end.
        const RunOutcome started = adjustment.start_baseline(tick(0), DURATION_MS);
        EXPECT_FALSE(started.refused) << started.message;
        return average(frame);
    }
    RunOutcome after_move() {
        const RunOutcome started = adjustment.start_after_move(tick(0), DURATION_MS);
        EXPECT_FALSE(started.refused) << started.message;
        // The frame is computed now, so the modelled adjusters must have been moved before this
        // call for the capture to show the move.
        return average(truth.frame());
    }
    // A verification capture at `orientation_deg`, as the verification dialog takes it.
    void verification_capture(int orientation_deg) {
        // Being a void function, this may use ASSERT, but a failure leaves only this helper and
        // the calling test goes on.
        ASSERT_FALSE(run.start_capture({"1600", orientation_deg}, tick(0), DURATION_MS).refused);
        for (int i = 0; i < 5; ++i)
            run.frame_read(truth.frame(orientation_deg));
        // Unlike average(), this doesn't call averaging_ended: the capture belongs to the
        // verification run itself, and the adjustment meets it only through the 0°/180°
        // separation.
        ASSERT_TRUE(run.finish_if_due(tick(DURATION_MS)).has_value());
    }
    // The operator moves the adjuster and tells the adjustment.
    RunOutcome trial(Adjuster adjuster, double amount, double toward_deg) {
        const Planar v = toward(amount, toward_deg);
        // The modelled frame moves before the adjustment is told, and stays moved even if the
        // adjustment refuses. Tests therefore assert that the trial was accepted before capturing
        // after it.
        truth.move(adjuster == Adjuster::concentricity ? AdjusterMoves{v, {}} : AdjusterMoves{{}, v});
        return adjustment.trial_move_done(adjuster, format(amount), format(toward_deg), tick(0));
    }
    // The operator carries out the advice as its text gives it.
    void follow_advice() {
        ASSERT_TRUE(adjustment.advice().advice.has_value()) << adjustment.advice().text;
        // The moves are rounded as the text shows them, since the text is all an operator has to
        // go by. Using the unrounded moves would hide an error made in the rounding.
        const AdjusterMoves& m = adjustment.advice().advice->moves;
        truth.move({move_as_shown(adjustment.units().concentricity, m.concentricity),
                    move_as_shown(adjustment.units().angularity, m.angularity)});
    }
    static std::string format(double value) {
        std::ostringstream text;
        // Keeps small amounts intact: 0.05 becomes "0.05" and 1e-9 becomes "1e-09". Six fixed
        // decimals would turn the latter into 0.000000, a move of zero.
        text << std::setprecision(12) << value;
        return text.str();
    }
    // Zero stands for no record yet as well as for an empty one. Comparing the size before and
    // after an action shows whether a line was appended.
    std::size_t record_size() const {
        return run.record().path().empty() || !std::filesystem::exists(run.record().path())
                   ? 0
                   : file_bytes(run.record().path()).size();
    }
};

class WithoutFixture : public AdjustmentRunTest {
protected:
    WithoutFixture() : AdjustmentRunTest(false) {}
};

TEST_F(AdjustmentRunTest, BadInputIsRefusedWithTheReasonAndChangesNothing) {
    // Before a baseline.
    EXPECT_EQ(adjustment.trial_move_done(Adjuster::concentricity, "0.1", "0", tick(0)).message,
              "Capture a baseline first: a trial move is measured against it.");
    EXPECT_EQ(adjustment.start_after_move(tick(0), DURATION_MS).message,
              "Capture a baseline first: a move is measured against it.");
    // A refused start must not leave an averaging running, or the baselines below could not start.
    EXPECT_EQ(run.averaging(), VerificationRun::Averaging::none);

    // Captures the run refuses: no frames, a channel that isn't finite.
    const struct {
        const char* name;
        std::optional<ChannelMap> frame;
        const char* message_start;
    } refused_captures[] = {
        {"no frames", std::nullopt, "Capture refused: "},
        {"non-finite channel",
         ChannelMap{{1, 1},
                    {2, 1},
                    {3, std::numeric_limits<double>::infinity()},
                    {4, 1},
                    {5, 1},
                    {6, 1},
                    {7, 1},
                    {8, 1}},
         "Capture refused: "},
    };
    for (const auto& c : refused_captures) {
        const RunOutcome outcome = baseline(c.frame);
        EXPECT_TRUE(outcome.refused) << c.name;
        // rfind from position 0 can match only at the beginning, so this asks whether the message
        // starts with the expected words.
        EXPECT_EQ(outcome.message.rfind(c.message_start, 0), 0U) << c.name << ": " << outcome.message;
        EXPECT_FALSE(adjustment.has_baseline()) << c.name;
    }
    // Refused captures leave no trace, not even the plan and criterion lines that open a record.
    EXPECT_EQ(record_size(), 0U);

    ASSERT_FALSE(baseline(truth.frame()).refused);
    // Size and advice text are taken after a good baseline; the refusals that follow must leave
    // both as they are.
    const std::size_t recorded = record_size();
    const std::string advice = adjustment.advice().text;

    const struct {
        // Amount and direction are passed as typed text, so that the message can quote the
        // operator's own entry back.
        const char* amount;
        const char* toward;
        const char* message;
    } bad_moves[] = {
        {"0", "0", "Amount: a move of zero changes nothing. Give the amount the adjuster was moved."},
        {"abc", "0", "Amount: “abc” is not a number."},
        {"", "0", "Amount: “” is not a number."},
        {"nan", "0", "Amount: “nan” is not a number."},
        {"-0.1", "0",
         "Amount: give it as a positive number; a move the other way is a move toward the opposite "
         "direction."},
        {"0.1", "361", "Toward: the direction 361° is outside 0–360°."},
        {"0.1", "-1", "Toward: the direction -1° is outside 0–360°."},
        {"0.1", "east", "Toward: “east” is not a number of degrees."},
    };
    for (const auto& c : bad_moves) {
        const RunOutcome outcome =
            adjustment.trial_move_done(Adjuster::angularity, c.amount, c.toward, tick(0));
        EXPECT_TRUE(outcome.refused) << c.amount << " / " << c.toward;
        EXPECT_EQ(outcome.message, c.message);
        // A refused move must not become pending: a pending trial would block the next one, and
        // the later cases would then fail with the wrong message.
        EXPECT_FALSE(adjustment.pending_trial().has_value());
    }
    EXPECT_EQ(record_size(), recorded);

    // A second trial move before the first is captured, and any move while averaging.
    ASSERT_FALSE(trial(Adjuster::concentricity, 0.1, 0.0).refused);
    EXPECT_EQ(adjustment.trial_move_done(Adjuster::angularity, "0.1", "90", tick(0)).message,
              "Capture after the concentricity trial move first: each trial move is measured on its own.");
    ASSERT_FALSE(adjustment.start_after_move(tick(0), DURATION_MS).refused);
    // The concentricity trial hasn't been captured yet either, but while an averaging runs the
    // message names the averaging.
    EXPECT_EQ(adjustment.trial_move_done(Adjuster::angularity, "0.1", "90", tick(0)).message,
              "Wait until the averaging under way has ended.");
    EXPECT_TRUE(adjustment.start_baseline(tick(0), DURATION_MS).refused);
    // The advice still rests on the baseline: neither the accepted trial, not yet captured, nor
    // the refusals change it.
    EXPECT_EQ(adjustment.advice().text, advice);
}

TEST_F(AdjustmentRunTest, MachineBendingIsTheShownLessTheProbesOwnFromTheLatestSeparation) {
    ASSERT_FALSE(baseline(truth.frame()).refused);
    const ProbeOwnBending none = adjustment.probe_own();
    EXPECT_FALSE(none.found);
    EXPECT_EQ(none.text, "Machine bending: the bending shown, the probe's own included (the run has no "
                         "0°/180° separation).");
    // Without a separation the probe's share can't be told apart, so plane A shows 60-25i plus
    // 8+3i = 68-22i and plane B -45+76i.
    const PlanePair shown = truth.machine() + truth.probe;
    // The tolerance covers floating-point rounding only, because the scatter added to the frames
    // cancels in their mean.
    EXPECT_LT(pair_norm(adjustment.latest_capture()->machine - shown), 1e-9);

    verification_capture(0);
    verification_capture(180);
    const ProbeOwnBending own = adjustment.probe_own();
    EXPECT_TRUE(own.found);
    EXPECT_EQ(own.text,
              "Machine bending: the bending shown less the probe's own from captures 1 (0°) and 2 (180°) at "
              "load “1600”.");
    EXPECT_LT(pair_norm(own.bending - truth.probe), 1e-9);
    // This is still the baseline captured before the separation. Its machine bending now comes out
    // as 60-25i on plane A instead of 68-22i, so the probe's share is taken off when asked for,
    // not fixed at the capture.
    EXPECT_LT(pair_norm(adjustment.latest_capture()->machine - truth.machine()), 1e-9);
    // The live view of the same values, with its S and C components.
    const std::optional<MachineBendingView> live = adjustment.machine_bending(truth.frame());
    ASSERT_TRUE(live.has_value());
    EXPECT_LT(pair_norm(live->machine - truth.machine()), 1e-9);
    // C is half the sum of the planes' bending and S half the difference. With 60-25i and -40+70i
    // that makes C = 10+22.5i and S = 50-47.5i.
    EXPECT_LT(std::abs(live->sc.c - (truth.machine().a + truth.machine().b) / 2.0), 1e-9);
    EXPECT_LT(std::abs(live->sc.s - (truth.machine().a - truth.machine().b) / 2.0), 1e-9);
    EXPECT_DOUBLE_EQ(live->axial_a, AXIAL);
    // A frame lacking channels gives no view at all rather than one worked out from part of the
    // gauges.
    EXPECT_FALSE(adjustment.machine_bending({{1, 0.0}}).has_value());
}

TEST_F(AdjustmentRunTest, ModelAdviceUntilBothTrialsThenLearnedAdviceThatAlignsTheFrame) {
    // The separation comes first, so the advice aims at the machine's bending alone. Otherwise the
    // probe's own would be corrected along with it.
    verification_capture(0);
    verification_capture(180);
    ASSERT_FALSE(baseline(truth.frame()).refused);
    EXPECT_EQ(adjustment.advice().advice->basis, AdviceBasis::model);
    EXPECT_EQ(adjustment.advice().basis_text,
              "Advice from the rigid-grip model of the configured fixture; trial moves of both adjusters "
              "replace it with the frame's learned response.");
    EXPECT_EQ(adjustment.advice().text, advice_text(*adjustment.advice().advice, adjustment.units()));
    EXPECT_EQ(adjustment.advice().expected.rfind("Expected afterwards: plane A ", 0), 0U);

    ASSERT_FALSE(trial(Adjuster::concentricity, 0.1, 0.0).refused);
    ASSERT_FALSE(after_move().refused);
    // The response has four entries, one for each adjuster on each plane. A trial of one adjuster
    // gives two of them, so the model stays in force until the other has been moved too.
    EXPECT_EQ(adjustment.advice().advice->basis, AdviceBasis::model) << "one trial can't give the matrix";
    ASSERT_FALSE(trial(Adjuster::angularity, 0.05, 90.0).refused);
    ASSERT_FALSE(after_move().refused);
    ASSERT_TRUE(adjustment.advice().advice.has_value()) << adjustment.advice().text;
    EXPECT_EQ(adjustment.advice().advice->basis, AdviceBasis::learned);
    // The three captures are the baseline and one after each trial move.
    EXPECT_EQ(adjustment.advice().basis_text, "Advice from the frame's response learned from 3 captures.");

    // The exact frame: one correction as the text gives it leaves only the rounding of the text.
    const double before = pair_norm(truth.machine());
    follow_advice();
    ASSERT_FALSE(after_move().refused);
    // What remains comes from rounding the advised moves, so the limit is a share of the bending
    // before the correction, not an absolute strain.
    EXPECT_LT(pair_norm(truth.machine()), 0.01 * before);
    EXPECT_LT(pair_norm(adjustment.latest_capture()->machine - truth.machine()), 1e-6);
    // The baseline isn't a step: two trials and the advised move make three, while the report
    // below has four rows.
    EXPECT_EQ(adjustment.steps(), 3U);

    // The report's history: as found, each move, as left, in the machine's bending.
    const AdjustmentReport report = run.report("2026-12-16T11:00:00", {}).adjustment;
    ASSERT_EQ(report.rows.size(), 4U);
    EXPECT_EQ(report.rows[0].move, "Baseline");
    EXPECT_EQ(report.rows[1].move, "Trial: concentricity 0.1 mm toward 0°");
    EXPECT_EQ(report.rows[2].move, "Trial: angularity 0.05° toward 90°");
    // No trial was announced before this capture, so its move is reported as the advice having
    // been followed.
    EXPECT_EQ(report.rows[3].move.rfind("As advised: Concentricity: move ", 0), 0U) << report.rows[3].move;
    EXPECT_NEAR(report.rows[3].a.magnitude, std::abs(truth.machine().a), 1e-6);
    EXPECT_EQ(report.machine_bending_basis, adjustment.probe_own().text);
}

TEST_F(WithoutFixture, NoModelAdviceSaysWhyAndTheTrialsGiveTheLearnedOne) {
    ASSERT_FALSE(baseline(truth.frame()).refused);
    EXPECT_FALSE(adjustment.advice().advice.has_value());
    EXPECT_EQ(
        adjustment.advice().text,
        "No advice yet: without the fixture's dimensions (the configuration's adjustment group) there is "
        "no model advice. Make a trial move of each adjuster and capture after each; the advice then "
        "comes from the frame's learned response.");
    ASSERT_FALSE(trial(Adjuster::concentricity, 0.1, 0.0).refused);
    ASSERT_FALSE(after_move().refused);
    // A trial move the readings can't see: the learned response is refused with what to do.
    ASSERT_FALSE(trial(Adjuster::angularity, 1e-9, 90.0).refused);
    // The capture itself is accepted. A move of 1e-9 changes the bending by some 1e-7 while the
    // readings scatter by 1, so only the learned response, and with it the advice, is withheld.
    ASSERT_FALSE(after_move().refused);
    EXPECT_FALSE(adjustment.advice().advice.has_value());
    EXPECT_NE(adjustment.advice().text.find("make a larger trial move"), std::string::npos)
        << adjustment.advice().text;
    // A new baseline starts afresh.
    ASSERT_FALSE(baseline(truth.frame()).refused);
    // The modelled frame isn't reset with the history: the earlier moves are still in it. The new
    // baseline measures from there, and the response is learned again from the changes after it.
    EXPECT_EQ(adjustment.steps(), 0U);
    ASSERT_FALSE(trial(Adjuster::concentricity, 0.1, 0.0).refused);
    ASSERT_FALSE(after_move().refused);
    ASSERT_FALSE(trial(Adjuster::angularity, 0.05, 90.0).refused);
    ASSERT_FALSE(after_move().refused);
    ASSERT_TRUE(adjustment.advice().advice.has_value()) << adjustment.advice().text;
    EXPECT_EQ(adjustment.advice().advice->basis, AdviceBasis::learned);
}

TEST_F(AdjustmentRunTest, TheRecordHoldsEachEventWithItsMoveAndAdviceInItsOwnColumns) {
    ASSERT_FALSE(baseline(truth.frame()).refused);
    ASSERT_FALSE(trial(Adjuster::angularity, 0.05, 90.0).refused);
    ASSERT_FALSE(after_move().refused);
    // One trial only, so this is model advice. It is kept to be compared with the last advice line
    // of the record.
    const AdjusterMoves advised = adjustment.advice().advice->moves;

    const std::vector<CsvRow> rows = record_rows(run.record().path());
    ASSERT_FALSE(rows.empty());
    const CsvRow& header = rows[0];
    // After the probe's and the zero's columns; only the check comes last.
    const auto first = std::find(header.begin(), header.end(), ADJUSTMENT_COLUMNS.front());
    // If the first column is missing, find returns the end and the distance is 0. The test stops
    // here, before the iterator is stepped back or advanced past the header.
    ASSERT_GE(std::distance(first, header.end()), std::ssize(ADJUSTMENT_COLUMNS));
    EXPECT_EQ(*(first - 1), "zero_mode");
    EXPECT_EQ(std::vector<std::string>(first, first + std::ssize(ADJUSTMENT_COLUMNS)), ADJUSTMENT_COLUMNS);
    EXPECT_EQ(header.back(), "check");
    EXPECT_EQ(header[0], "time");
    EXPECT_EQ(header[1], "event");

    const std::vector<RecordLine> lines = record_lines(run.record().path());
    std::vector<std::string> events;
    for (const RecordLine& line : lines)
        events.push_back(line.at("event"));
    // Advice is recorded after a capture, not after a trial move, which by itself gives no new
    // reading.
    EXPECT_EQ(events, (std::vector<std::string>{"baseline", "advice", "trial", "after_move", "advice"}));

    EXPECT_EQ(lines[0].at("frames"), "6");
    EXPECT_NEAR(cell(lines[0], "A_eps_ax"), AXIAL, 1e-9);
    EXPECT_EQ(lines[0].at("adjuster"), "");
    EXPECT_EQ(lines[1].at("advice_basis"), "model");
    EXPECT_EQ(lines[2].at("adjuster"), "angularity");
    EXPECT_EQ(cell(lines[2], "amount"), 0.05);
    EXPECT_EQ(cell(lines[2], "toward_deg"), 90.0);
    // A trial line holds the move alone; its reading cells stay blank, since nothing was measured
    // at that moment.
    EXPECT_EQ(lines[2].at("A_eps_ax"), "");
    // The reading columns hold the bending as shown, the probe's own included.
    EXPECT_NEAR(cell(lines[3], "A_eps_bx"), (truth.machine().a + truth.probe.a).real(), 1e-9);
    // The advice as its text gives it: what the operator is to do from here.
    const PolarForm c = polar_form(move_as_shown(adjustment.units().concentricity, advised.concentricity));
    const PolarForm a = polar_form(move_as_shown(adjustment.units().angularity, advised.angularity));
    EXPECT_NEAR(cell(lines[4], "advice_concentricity_amount"), c.magnitude, 1e-12);
    EXPECT_NEAR(cell(lines[4], "advice_concentricity_toward_deg"), c.toward_deg, 1e-9);
    EXPECT_NEAR(cell(lines[4], "advice_angularity_amount"), a.magnitude, 1e-12);
    EXPECT_NEAR(cell(lines[4], "advice_angularity_toward_deg"), a.toward_deg, 1e-9);
    EXPECT_EQ(lines[4].at("advice_basis"), "model");
    // The verification run's own captures are untouched by the adjustment's.
    EXPECT_TRUE(run.captures().empty());
}

TEST_F(WithoutFixture, AnAdviceLineFollowsEveryCaptureEvenWithoutAdvice) {
    ASSERT_FALSE(baseline(truth.frame()).refused);
    const std::vector<RecordLine> lines = record_lines(run.record().path());
    // The two lines are the baseline and its advice.
    ASSERT_EQ(lines.size(), 2U);
    EXPECT_EQ(lines[1].at("event"), "advice");
    // All of the adjustment's columns are blank, the basis included. The line itself still shows
    // that the capture was evaluated and gave no advice.
    for (const std::string& column : ADJUSTMENT_COLUMNS)
        EXPECT_EQ(lines[1].at(column), "") << column;
}

} // namespace
