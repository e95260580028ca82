// A run rebuilt from its record: the program "killed" (the run destroyed) after some captures and
// started again gives the report the run would have given without the interruption; a record that
// can't be taken is refused with the reader's words and nothing changes; a changed line or an earlier
// version's record opens read only; a torn last line is set aside before the run goes on.
#include "adjustment_run.h"
#include "csv_reader.h"
#include "file_bytes.h"
#include "number_format.h"
#include "record_check.h"
#include "record_lines.h"
#include "report_csv.h"
#include "run_reopening.h"
#include "temp_dir.h"
#include "test_settings.h"
#include "verification_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {
constexpr long long DURATION_MS = 1000;
const ChannelMap OFFSETS{{1, 120}, {2, -85}, {3, 40}, {4, -150}, {5, -60}, {6, 210}, {7, -175}, {8, 95}};

// Plane A 2100/2100/1900/1900, plane B 1520/1500/1500/1500 at the probe's 0°; turned by 180° the
// probe's own bending turns with it, so 0°/180° pairs tell machine from probe.
ChannelMap loaded(int orientation_deg, double scale) {
    const bool turned = orientation_deg == 180;
    return {{1, scale * (turned ? 1900 : 2100)},
            {2, scale * (turned ? 1900 : 2100)},
            {3, scale * (turned ? 2100 : 1900)},
            {4, scale * (turned ? 2100 : 1900)},
            {5, scale * 1520},
            {6, scale * 1500},
            {7, scale * (turned ? 1520 : 1500)},
            {8, scale * 1500}};
}

// The run and its adjustment as the program holds them, on a clock of its own: every frame, every
// time the same in every run driven alike.
struct Program {
    Program(const fs::path& directory, int second = 0)
        : run(std::make_unique<VerificationRun>(test_settings(), directory)),
          adjustment(std::make_unique<AdjustmentRun>(*run)), second_(second) {}

    RunClock tick(long long ms) {
        now_ms_ += ms;
        ++second_;
        return {now_ms_, "2026-12-16T10:" + two(second_ / 60) + ":" + two(second_ % 60)};
    }
    // `frames` frames about `frame`, each channel wandering with a scatter of its own, so that the
    // standard deviations and effective frame counts differ channel by channel.
    void feed(const ChannelMap& frame, int frames = 40) {
        for (int i = 0; i < frames; ++i) {
            ChannelMap f = frame;
            for (auto& [channel, value] : f)
                value += 0.5 * channel * std::sin(0.7 * i + channel) + 0.25 * std::cos(2.3 * i * channel);
            run->frame_read(plus_offsets(f));
        }
    }
    RunOutcome end() {
        const std::optional<RunOutcome> ended = run->finish_if_due(tick(DURATION_MS));
        EXPECT_TRUE(ended.has_value());
        return ended ? adjustment->averaging_ended(*ended, tick(0)) : RunOutcome{};
    }
    void zero() {
        EXPECT_FALSE(run->start_zero(tick(0), DURATION_MS, ZeroMode::clamped).refused);
        run->frame_read(OFFSETS);
        for (int i = 0; i < 9; ++i)
            run->frame_read(plus_offsets({{1, 0.1 * i}, {5, -0.2 * i}}));
        EXPECT_FALSE(end().refused);
    }
    void capture(const std::string& load, int orientation_deg, double scale) {
        EXPECT_FALSE(run->start_capture({load, orientation_deg}, tick(0), DURATION_MS).refused);
        feed(loaded(orientation_deg, scale));
        EXPECT_FALSE(end().refused);
    }
    void baseline() {
        EXPECT_FALSE(adjustment->start_baseline(tick(0), DURATION_MS).refused);
        feed(loaded(0, 1.0));
        EXPECT_FALSE(end().refused);
    }
    void trial_and_after() {
        EXPECT_FALSE(adjustment->trial_move_done(Adjuster::concentricity, "0.1", "30", tick(0)).refused);
        EXPECT_FALSE(adjustment->start_after_move(tick(0), DURATION_MS).refused);
        feed(loaded(0, 0.98));
        EXPECT_FALSE(end().refused);
    }
    RunOutcome reopen(const fs::path& record) {
        return reopen_run(record, *run, *adjustment, "9.9.9", tick(0));
    }
    [[nodiscard]] RunReport report() const {
        return run->report("2026-12-16T11:00:00", {"9.9.9", "c.yaml", 3, 50});
    }

    std::unique_ptr<VerificationRun> run;
    std::unique_ptr<AdjustmentRun> adjustment;

private:
    static std::string two(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }
    static ChannelMap plus_offsets(ChannelMap f) {
        for (auto& [channel, value] : f)
            value += OFFSETS.at(channel);
        return f;
    }
    long long now_ms_ = 5000;
    int second_;
};

// The run up to its kill: subject, plan, criterion, a zero, three captures (one deleted and taken
// again), and an adjustment's baseline, trial move and capture after it.
void first_part(Program& p) {
    p.run->set_subject({"Frame 7", "probe 12", "J. Meier", "SN 4711", "2027-06-30"});
    (void)p.run->set_plan(RunPlan::deg_0_180, p.tick(0));
    (void)p.run->set_criterion(2, p.tick(0));
    p.zero();
    p.capture("10 kN", 0, 1.0);
    p.capture("10 kN", 180, 1.0);
    p.capture("20 kN", 0, 2.0);
    (void)p.run->delete_capture(1, p.tick(0));
    p.capture("10 kN", 180, 1.0);
    p.baseline();
    p.trial_and_after();
}

// The record of a run killed after its first part, in `dir`.
fs::path killed_after_first_part(const TempDir& dir) {
    Program old(dir.path());
    first_part(old);
    return old.run->record().path();
}

void last_part(Program& p) {
    p.capture("20 kN", 180, 2.0);
}

// A report's document with its times taken out: the date it was saved, each capture's and adjustment
// step's time, the record it names.
std::vector<std::vector<std::string>> table_texts(const RunReport& report) {
    const ReportDocument document = report_document(report);
    std::vector<std::vector<std::string>> texts;
    for (const DocTable& table : document.tables) {
        for (const DocRow& row : table.rows) {
            std::vector<std::string> cells;
            for (std::size_t c = 0; c < table.columns.size(); ++c)
                cells.push_back(table.columns[c].key == "time" ? "" : cell_text(row.at(c)));
            texts.push_back(cells);
        }
    }
    std::vector<std::string> facts;
    for (const DocFact& fact : document.front.verdict)
        facts.push_back(fact.name + ": " + cell_text(fact.value));
    texts.push_back(facts);
    return texts;
}

std::string text_of(const fs::path& file) {
    return file_bytes(file);
}

void write_text(const fs::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}
} // namespace

TEST(ReopenedRun, GivesTheReportOfTheRunWithoutTheInterruption) {
    TempDir a_dir;
    TempDir b_dir;
    Program a(a_dir.path());
    first_part(a);
    last_part(a);

    fs::path record;
    {
        Program b(b_dir.path());
        first_part(b);
        record = b.run->record().path();
    } // the program is killed here: the run is gone, its record stays
    ASSERT_FALSE(record.empty());
    Program b(b_dir.path(), 0);
    const RunOutcome reopened = b.reopen(record);
    ASSERT_FALSE(reopened.refused) << reopened.message;
    EXPECT_EQ(
        reopened.message,
        "Reopened " + record.filename().string() +
            ": 3 captures, the zero of 2026-12-16T10:00:04 (zeroed clamped), plan 0\u00B0 and 180\u00B0, "
            "criterion Fatigue tests (5.00 %). New events go to its end.");
    EXPECT_EQ(b.run->subject().operator_name, "J. Meier");
    EXPECT_EQ(b.run->subject().probe_calibration_due, "2027-06-30");
    ASSERT_TRUE(b.run->zero().has_value());
    EXPECT_EQ(b.run->zero()->offsets, a.run->zero()->offsets);
    EXPECT_EQ(b.run->zero()->mode, ZeroMode::clamped);
    std::vector<int> numbers;
    for (const Capture& c : b.run->captures())
        numbers.push_back(c.number);
    EXPECT_EQ(numbers, (std::vector<int>{1, 3, 4})) << "capture 2 stays deleted";
    EXPECT_EQ(b.adjustment->steps(), a.adjustment->steps());
    EXPECT_EQ(b.adjustment->advice().text, a.adjustment->advice().text);

    last_part(b);
    EXPECT_EQ(b.run->captures().back().number, 5) << "numbering goes on after the highest number";
    const RunReport report_a = a.report();
    const RunReport report_b = b.report();
    EXPECT_EQ(report_csv_text(report_b), report_csv_text(report_a));
    EXPECT_EQ(table_texts(report_b), table_texts(report_a));
    EXPECT_EQ(report_b.acceptance.outcome, report_a.acceptance.outcome);
    // The uncertainties are there to compare, not NaN on both sides.
    EXPECT_TRUE(std::isfinite(report_b.separation_uncertainties.front().expanded_vector_percent));
    ASSERT_EQ(report_b.adjustment.rows.size(), report_a.adjustment.rows.size());
    for (std::size_t i = 0; i < report_a.adjustment.rows.size(); ++i)
        EXPECT_EQ(report_b.adjustment.rows[i].move, report_a.adjustment.rows[i].move);

    // One file, read back whole: the reopened line between the first part and the last capture.
    const RecordRead read = read_record(record, test_settings().CHANNELS);
    ASSERT_TRUE(read.reading) << read.refusal;
    EXPECT_TRUE(read.reading->continuable());
    EXPECT_EQ(read.reading->last_check, b.run->record().last_check());
    EXPECT_EQ(report_b.record_check, b.run->record().last_check());
    EXPECT_EQ(report_b.record_file, record.filename().string());
    const auto& events = read.reading->events;
    ASSERT_GE(events.size(), 2U);
    EXPECT_EQ(events[events.size() - 2].event.event, "reopened 9.9.9");
    EXPECT_EQ(events.back().event.event, "capture");
}

// ---- refusals ----

struct RefusalCase {
    const char* name;
    std::function<void(std::string&)> change; ///< of the record's text
    int line;
    std::string reason; ///< "{width}" stands for the header's cell count
};

std::ostream& operator<<(std::ostream& out, const RefusalCase& c) {
    return out << c.name;
}

void replace_once(std::string& text, const std::string& after, const std::string& from,
                  const std::string& to) {
    const std::size_t at = text.find(from, text.find(after));
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
}

class ReopenRefusal : public ::testing::TestWithParam<RefusalCase> {};

// Lines of the record below: 1 header, 2 plan, 3 criterion, 4 zero, 5-7 captures, 8 delete 2,
// 9 capture, then the adjustment's.
TEST_P(ReopenRefusal, NamesFileLineAndReasonAndChangesNothing) {
    TempDir dir;
    const fs::path record = killed_after_first_part(dir);
    std::string text = text_of(record);
    GetParam().change(text);
    write_text(record, text);

    // The run that refuses it has a zero and a record of its own; both stay.
    Program p(dir.path(), 600);
    p.zero();
    const fs::path own = p.run->record().path();
    const std::string own_text = text_of(own);
    const RunOutcome outcome = p.reopen(record);
    EXPECT_TRUE(outcome.refused);
    std::string reason = GetParam().reason;
    const std::size_t width = read_csv(record_header(test_settings().CHANNELS)).front().size() + 1;
    if (const std::size_t at = reason.find("{width+1}"); at != std::string::npos)
        reason.replace(at, 9, std::to_string(width + 1));
    if (const std::size_t at = reason.find("{width}"); at != std::string::npos)
        reason.replace(at, 7, std::to_string(width));
    EXPECT_EQ(outcome.message, record.string() + ", line " + std::to_string(GetParam().line) + ": " + reason);
    EXPECT_EQ(text_of(record), text) << "the record is unchanged, byte for byte";
    EXPECT_EQ(text_of(own), own_text);
    EXPECT_TRUE(p.run->captures().empty());
    ASSERT_TRUE(p.run->zero().has_value());
    EXPECT_EQ(p.run->record().path(), own);
    EXPECT_FALSE(p.run->read_only());
}

INSTANTIATE_TEST_SUITE_P(
    Records, ReopenRefusal,
    ::testing::Values(
        RefusalCase{"NotARunRecord", [](std::string& t) { t = "name,value\r\nx,1\r\n"; }, 1,
                    "not a run record: the header's column 1 is \"name\" where a run record's is \"time\"."},
        RefusalCase{"OtherChannels",
                    [](std::string& t) {
                        replace_once(t, "", "ch8_mean,ch8_std,ch8_zero,", "");
                        replace_once(t, "", ",ch8_n_eff", "");
                    },
                    1,
                    "the record holds channels 1, 2, 3, 4, 5, 6, 7 where the configuration names 1, 2, 3, 4, "
                    "5, 6, 7, 8."},
        RefusalCase{"ACellMore",
                    [](std::string& t) { replace_once(t, ",capture,", ",J. Meier,", ",J. Meier,,"); }, 5,
                    "{width+1} cells where the header has {width}."},
        RefusalCase{"FramesNotANumber", [](std::string& t) { replace_once(t, ",capture,", ",40,", ",4O,"); },
                    5, "frames is \"4O\", which is not a whole number."},
        RefusalCase{"UnknownEvent", [](std::string& t) { replace_once(t, "", ",capture,", ",kapture,"); }, 5,
                    "unknown event \"kapture\"."},
        RefusalCase{"OutOfOrder", [](std::string& t) { replace_once(t, "", ",delete 2,", ",delete 7,"); }, 8,
                    "delete 7 out of order: no capture 7 was recorded before it."},
        RefusalCase{
            "CriterionNotConfigured",
            [](std::string& t) { replace_once(t, "", "Fatigue tests (5.00 %)", "Fatigue tests (4.00 %)"); },
            3, "the criterion \"Fatigue tests (4.00 %)\" is not one of this configuration's."}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

// ---- what the program could never have written, its checks made to match ----

// `text`'s lines (CRLF each, none inside quotes here) split at their commas.
std::vector<std::vector<std::string>> cells_of(const std::string& text) {
    std::vector<std::vector<std::string>> lines;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = text.find("\r\n", at);
        std::vector<std::string>& cells = lines.emplace_back();
        for (std::size_t cell = at;;) {
            const std::size_t comma = text.find(',', cell);
            if (comma == std::string::npos || comma > end) {
                cells.push_back(text.substr(cell, end - cell));
                break;
            }
            cells.push_back(text.substr(cell, comma - cell));
            cell = comma + 1;
        }
        at = end + 2;
    }
    return lines;
}

// The lines joined again, every check worked out anew as the program works them out: a record changed
// by someone who knows how the checks chain.
std::string rechained(const std::vector<std::vector<std::string>>& lines) {
    const auto joined = [](const std::vector<std::string>& cells, std::size_t count) {
        std::string line;
        for (std::size_t i = 0; i < count; ++i)
            line += (i == 0 ? "" : ",") + cells[i];
        return line;
    };
    std::string text = joined(lines[0], lines[0].size()) + "\r\n";
    std::string chain = chain_start(joined(lines[0], lines[0].size() - 1));
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const ChainedLine line = chained_line(joined(lines[i], lines[i].size() - 1), chain);
        text += line.line;
        chain = line.check;
    }
    return text;
}

struct ImpossibleCase {
    const char* name;
    const char* column;
    std::function<std::string(const std::string&)> change; ///< of the first capture's cell, line 5
    std::string reason_start;                              ///< of the reason after "<file>, line 5: "
    std::string reason_end;
};

std::ostream& operator<<(std::ostream& out, const ImpossibleCase& c) {
    return out << c.name;
}

class ImpossibleRecord : public ::testing::TestWithParam<ImpossibleCase> {};

// A line changed and its checks made to match again is still refused where it says what the program
// can't have written: the checks tell a change, not whether the line makes sense.
TEST_P(ImpossibleRecord, IsRefusedThoughItsChecksMatch) {
    TempDir dir;
    const fs::path record = killed_after_first_part(dir);
    std::vector<std::vector<std::string>> lines = cells_of(text_of(record));
    const std::vector<std::string>& header = lines[0];
    const std::size_t column =
        static_cast<std::size_t>(std::find(header.begin(), header.end(), GetParam().column) - header.begin());
    ASSERT_LT(column, header.size());
    ASSERT_EQ(lines[4][1], "capture");
    lines[4][column] = GetParam().change(lines[4][column]);
    const std::string text = rechained(lines);
    write_text(record, text);

    Program p(dir.path(), 600);
    const RunOutcome outcome = p.reopen(record);
    EXPECT_TRUE(outcome.refused);
    const std::string at = record.string() + ", line 5: ";
    EXPECT_TRUE(outcome.message.starts_with(at + GetParam().reason_start)) << outcome.message;
    EXPECT_TRUE(outcome.message.ends_with(GetParam().reason_end)) << outcome.message;
    EXPECT_TRUE(p.run->captures().empty());
    EXPECT_EQ(text_of(record), text);
}

const std::string NOT_FOLLOWING = ": its figures don't follow from its means.";

INSTANTIATE_TEST_SUITE_P(
    Records, ImpossibleRecord,
    ::testing::Values(
        // Channel 1 is plane A's 0° gauge: 800 more on it is 200 more axial strain on plane A.
        ImpossibleCase{"MeanRaisedBy800", "ch1_mean",
                       [](const std::string& mean) { return format_shortest(std::stod(mean) + 800.0); },
                       "A_eps_ax is ", NOT_FOLLOWING},
        ImpossibleCase{"BendingChangedAlone", "B_eps_by",
                       [](const std::string& by) { return format_shortest(std::stod(by) + 0.5); },
                       "B_eps_by is ", NOT_FOLLOWING},
        ImpossibleCase{"DirectionTurned", "A_phi_deg",
                       [](const std::string& phi) { return format_shortest(std::stod(phi) + 1.0); },
                       "A_phi_deg is ", NOT_FOLLOWING},
        ImpossibleCase{"FramesBelowZero", "frames", [](const std::string&) { return std::string("-5"); },
                       "frames is \"-5\", below 0 frames.", ""},
        ImpossibleCase{"SpreadNaN", "ch3_std", [](const std::string&) { return std::string("nan"); },
                       "ch3_std is \"nan\", which is no standard deviation of a mean worth ", " frames."},
        ImpossibleCase{"MeanNaN", "ch1_mean", [](const std::string&) { return std::string("nan"); },
                       "ch1_mean is \"nan\", where the program records finite means only.", ""},
        ImpossibleCase{
            "OrientationUnknown", "orientation_deg", [](const std::string&) { return std::string("45"); },
            "orientation_deg is \"45\", where the probe is turned by 0, 90, 180 or 270 degrees.", ""}),
    [](const ::testing::TestParamInfo<ImpossibleCase>& info) { return std::string(info.param.name); });

// ---- a record of its header alone ----

// As after a first event whose line was never written: it reopens as a run with nothing in it, and
// stays readable, reopened again and again, with events after its reopened lines.
TEST(ReopenedRun, ARecordOfItsHeaderAloneReopensAsOftenAsAsked) {
    TempDir dir;
    const fs::path record = dir.path() / "alignment_run_20261216_100000.csv";
    write_text(record, std::string(without_line_end(record_header(test_settings().CHANNELS))) + ",check\r\n");
    {
        Program p(dir.path());
        const RunOutcome outcome = p.reopen(record);
        ASSERT_FALSE(outcome.refused) << outcome.message;
        EXPECT_TRUE(outcome.message.starts_with("Reopened alignment_run_20261216_100000.csv: 0 captures"))
            << outcome.message;
        EXPECT_FALSE(p.run->read_only());
    }
    {
        Program p(dir.path(), 100);
        const RunOutcome outcome = p.reopen(record);
        ASSERT_FALSE(outcome.refused) << outcome.message;
        EXPECT_FALSE(p.run->read_only());
        p.capture("10 kN", 0, 1.0);
    }
    Program p(dir.path(), 200);
    const RunOutcome outcome = p.reopen(record);
    ASSERT_FALSE(outcome.refused) << outcome.message;
    EXPECT_FALSE(p.run->read_only());
    EXPECT_EQ(p.run->captures().size(), 1U);
    const RecordRead read = read_record(record, test_settings().CHANNELS);
    ASSERT_TRUE(read.reading) << read.refusal;
    std::vector<std::string> events;
    for (const RecordedEvent& e : read.reading->events)
        events.push_back(e.event.event);
    EXPECT_EQ(events,
              (std::vector<std::string>{"reopened 9.9.9", "reopened 9.9.9", "capture", "reopened 9.9.9"}));
}

// ---- read only ----

TEST(ReopenedRun, ALineChangedByHandIsNamedAndTheRunOpensReadOnly) {
    TempDir dir;
    const fs::path record = killed_after_first_part(dir);
    // One digit of the first capture's channel 1 spread, line 5 (a figure changed alone would no longer
    // follow from the means, and the line would be refused).
    std::string text = text_of(record);
    const std::size_t line5 = text.find(",capture,");
    const std::size_t digit =
        text.find_first_of("123456789", text.find(',', text.find(",40,", line5) + 4) + 1);
    text[digit] = text[digit] == '9' ? '8' : static_cast<char>(text[digit] + 1);
    write_text(record, text);

    Program p(dir.path(), 600);
    const RunOutcome outcome = p.reopen(record);
    ASSERT_FALSE(outcome.refused) << outcome.message;
    const std::string name = record.filename().string();
    EXPECT_NE(outcome.message.find(" Read only: " + name +
                                   ", line 5 was changed (its check doesn't match the lines before it). Its "
                                   "report can be saved; the run can't be continued."),
              std::string::npos)
        << outcome.message;
    ASSERT_TRUE(p.run->read_only());
    EXPECT_EQ(p.run->captures().size(), 3U);
    const std::string why = name + ", line 5 was changed; the record can be read, not continued.";
    EXPECT_EQ(p.run->start_zero(p.tick(0), DURATION_MS).message, "Zero refused: " + why);
    EXPECT_EQ(p.run->start_capture({"30 kN", 0}, p.tick(0), DURATION_MS).message, "Capture refused: " + why);
    const std::optional<RunOutcome> deleted = p.run->delete_capture(0, p.tick(0));
    ASSERT_TRUE(deleted.has_value());
    EXPECT_EQ(deleted->message, "Delete refused: " + why);
    EXPECT_TRUE(p.adjustment->start_baseline(p.tick(0), DURATION_MS).refused);
    EXPECT_EQ(p.run->captures().size(), 3U);
    // Its report can be made, and names the record as far as it was read.
    const RunReport report = p.report();
    EXPECT_EQ(report.record_file, name);
    EXPECT_FALSE(report.record_check.empty());
    EXPECT_EQ(text_of(record), text) << "a read-only record is never written";
}

struct EarlierCase {
    const char* name;
    fs::path file;
    std::string told; ///< what the message says after "Read only: <file> was written by an earlier version:"
    bool defaults;    ///< the plan and criterion are the defaults, none recorded
};

std::ostream& operator<<(std::ostream& out, const EarlierCase& c) {
    return out << c.name;
}

class EarlierVersion : public ::testing::TestWithParam<EarlierCase> {};

TEST_P(EarlierVersion, OpensReadOnlyWithTheDefaultsNamedAndReports) {
    TempDir dir;
    const fs::path record = dir.path() / "alignment_run_20261201_090000.csv";
    fs::copy_file(GetParam().file, record);
    const std::string before = text_of(record);

    Program p(dir.path());
    const RunOutcome outcome = p.reopen(record);
    ASSERT_FALSE(outcome.refused) << outcome.message;
    EXPECT_NE(outcome.message.find("Read only: alignment_run_20261201_090000.csv was written by an earlier "
                                   "version:" +
                                   GetParam().told +
                                   " Lines of this version's columns would break it as "
                                   "CSV: it is read and reported, not continued."),
              std::string::npos)
        << outcome.message;
    EXPECT_TRUE(p.run->read_only());
    if (GetParam().defaults) {
        EXPECT_EQ(p.run->plan(), RunPlan::free);
        EXPECT_EQ(p.run->criterion(), 0U);
    }
    EXPECT_FALSE(p.run->captures().empty());
    EXPECT_TRUE(p.run->start_zero(p.tick(0), DURATION_MS).refused);
    const RunReport report = p.report();
    EXPECT_FALSE(report_csv_text(report).empty());
    EXPECT_EQ(report.record_file, "alignment_run_20261201_090000.csv");
    EXPECT_EQ(text_of(record), before) << "an earlier version's record is never written";
}

const std::string NO_CHOICES =
    " no plan or criterion recorded; Free and Static tests, ductile metals (10.00 %) "
    "are in force;";
const std::string NO_N_EFF = " no effective frame counts recorded, so the uncertainties are not known.";

INSTANTIATE_TEST_SUITE_P(
    Records, EarlierVersion,
    ::testing::Values(EarlierCase{"FirstVersionFixture",
                                  fs::path(RECORD_FIXTURE_DIR) / "previous_version_record.csv",
                                  NO_CHOICES + NO_N_EFF, true},
                      EarlierCase{"FirstVersionOfTheFuzzCorpus",
                                  fs::path(RECORD_FUZZ_CORPUS_DIR) / "previous_version.csv",
                                  NO_CHOICES + NO_N_EFF, true},
                      EarlierCase{"SecondVersion", fs::path(RECORD_FUZZ_CORPUS_DIR) / "adjustment_run.csv",
                                  NO_N_EFF, false}),
    [](const ::testing::TestParamInfo<EarlierCase>& info) { return std::string(info.param.name); });

TEST(ReopenedRun, TheFirstVersionsFixtureKeepsItsCapturesZeroAndAdjustment) {
    TempDir dir;
    const fs::path record = dir.path() / "alignment_run_20261201_090000.csv";
    fs::copy_file(fs::path(RECORD_FIXTURE_DIR) / "previous_version_record.csv", record);
    Program p(dir.path());
    ASSERT_FALSE(p.reopen(record).refused);
    EXPECT_EQ(p.run->captures().size(), 1U) << "two captures, one deleted";
    EXPECT_TRUE(p.run->zero().has_value());
    EXPECT_TRUE(p.adjustment->has_baseline());
    EXPECT_EQ(p.adjustment->steps(), 1U);
    EXPECT_TRUE(p.report().record_check.empty()) << "the first version had no check column";
}

// ---- a torn last line ----

TEST(ReopenedRun, ATornLastLineIsSetAsideBeforeTheRunGoesOn) {
    TempDir dir;
    const fs::path record = killed_after_first_part(dir);
    const std::string whole = text_of(record);
    const std::string torn = "2026-12-16T10:09:59,capture,Frame 7,probe 1";
    write_text(record, whole + torn);

    Program p(dir.path(), 600);
    const RunOutcome outcome = p.reopen(record);
    ASSERT_FALSE(outcome.refused) << outcome.message;
    const int torn_line = static_cast<int>(std::count(whole.begin(), whole.end(), '\n')) + 1;
    const fs::path side = fs::path(record.string() + ".torn");
    EXPECT_NE(outcome.message.find("Line " + std::to_string(torn_line) +
                                   " was cut short: its bytes are kept in " + side.filename().string() +
                                   ", and the record goes on after line " + std::to_string(torn_line - 1) +
                                   "."),
              std::string::npos)
        << outcome.message;
    EXPECT_EQ(text_of(side), torn);
    const std::string now = text_of(record);
    ASSERT_TRUE(now.starts_with(whole)) << "the whole lines stay as they were";
    const RecordRead read = read_record(record, test_settings().CHANNELS);
    ASSERT_TRUE(read.reading) << read.refusal;
    EXPECT_EQ(read.reading->torn_line, 0);
    EXPECT_TRUE(read.reading->continuable());
    EXPECT_EQ(read.reading->events.back().event.event, "reopened 9.9.9");
}

TEST(ReopenedRun, ARecordOpenedReadOnlyOnRequestIsNeverWritten) {
    TempDir dir;
    const fs::path record = killed_after_first_part(dir);
    // A sound record, and even its torn last line stays where it is.
    const std::string text = text_of(record) + "2026-12-16T10:09:59,capture,Frame 7,probe 1";
    write_text(record, text);

    Program p(dir.path(), 600);
    const std::string why = "kept in the history; it can be read, not continued.";
    const RunOutcome outcome = reopen_run(record, *p.run, *p.adjustment, "9.9.9", p.tick(0), why);
    ASSERT_FALSE(outcome.refused) << outcome.message;
    EXPECT_NE(outcome.message.find(" Read only: " + why), std::string::npos) << outcome.message;
    EXPECT_EQ(p.run->read_only(), why);
    EXPECT_EQ(p.run->captures().size(), 3U);
    EXPECT_EQ(p.run->start_zero(p.tick(0), DURATION_MS).message, "Zero refused: " + why);
    EXPECT_FALSE(p.report().record_check.empty());
    EXPECT_EQ(text_of(record), text);
    EXPECT_FALSE(fs::exists(record.string() + ".torn"));
}
