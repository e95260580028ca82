// A record read back: written by the program's own record file, every event comes back as it was
// written, numbers bit for bit; a record the program can't continue from, or can't read at all, is
// named with its file, its line and the reason, and the file is left as it was.

#include "adjustment_events.h"
#include "csv_reader.h"
#include "file_bytes.h"
#include "path_text.h"
#include "record_check.h"
#include "record_lines.h"
#include "record_reader.h"
#include "reopened_event.h"
#include "run_record_file.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <numbers>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {
constexpr double NAN_VALUE = std::numeric_limits<double>::quiet_NaN();
constexpr double INF = std::numeric_limits<double>::infinity();
const std::string STAMP = "20261215_213005";
// Listed out of order on purpose: the record's columns are ascending whatever the configuration says.
const std::vector<int> CHANNELS = {3, 1, 2};

// Texts a CSV writer must quote, a line break among them: each such line spans two lines of the file.
const RunSubject SUBJECT = {"Zwick, \"Z250\"\r\nPr\xc3\xbc"
                            "fhalle 2",
                            "probe 17", "J. Meier", "AP-0815", "2027-06-30"};

std::string time_of(int n) {
    return "2026-12-15T21:" + std::to_string(30 + n) + ":05";
}

Capture capture(int number, int orientation, ProbeEnd end, const ChannelMap& zero) {
    Capture c;
    c.number = number;
    c.time = time_of(number);
    c.label = {"10 kN", orientation, end};
    c.frames = 250 + number;
    // A NaN spread where the mean is worth a single frame, the only place the program writes one.
    c.channels = {{1, {0.1 + 0.2, 1e-300}}, {2, {-0.0, NAN_VALUE, 1.0}}, {3, {1e16, 1e300}}};
    c.zero = zero;
    c.a = {{1500.25, 3.5, -4.75, 5.902753594, -0.75 * std::numbers::pi, 0.39344}, "Class 3", {}};
    c.b = {{NAN_VALUE, -INF, 2.0, INF, 1.0 / 3.0, NAN_VALUE}, "out of class", {}};
    return c;
}

const RunSubject PLAIN_SUBJECT = {"Zwick Z250", "probe 17", "J. Meier"};

// An event of `kind` with no cells but who and when.
RecordEvent bare(const std::string& kind, int n, const RunSubject& subject = SUBJECT) {
    RecordEvent e = clear_zero_event(subject, time_of(n));
    e.event = kind;
    return e;
}

// One of every event the program records, in an order it records them in.
std::vector<RecordEvent> every_event() {
    const ChannelMap hanging = {{1, 12.5}, {2, -3.25e-7}, {3, 1234567.0}};
    const ChannelMap clamped = {{1, 0.1}, {2, -0.0}, {3, 5e-324}};
    std::vector<RecordEvent> events;
    events.push_back(
        zero_event(SUBJECT, time_of(0), 500, {{1, {12.5, 0.0625}}, {2, {-3.25e-7, 1e-9}}}, hanging));
    events.back().zero_mode = "zeroed hanging free";
    events.push_back(capture_event(SUBJECT, capture(1, 0, ProbeEnd::upright, hanging)));
    events.push_back(capture_event(SUBJECT, capture(2, 180, ProbeEnd::inverted, hanging)));
    events.push_back(delete_event(SUBJECT, time_of(3), capture(1, 0, ProbeEnd::upright, hanging)));
    events.push_back(clear_zero_event(SUBJECT, time_of(4)));
    events.push_back(capture_event(SUBJECT, capture(3, 90, ProbeEnd::upright, {})));
    events.push_back(zero_event(SUBJECT, time_of(6), 20, {{1, {0.1, 0.0}}}, clamped));
    events.back().zero_mode = "zeroed clamped";
    events.push_back(
        adjustment_capture_event("baseline", SUBJECT, capture(0, 0, ProbeEnd::upright, clamped)));
    events.push_back(advice_event(SUBJECT, time_of(8), AdviceCells{0.405, 60.0, 0.161, -0.0, "model"}));
    events.push_back(trial_event(SUBJECT, time_of(9), "concentricity", 0.1, 359.9999999999999));
    events.push_back(
        adjustment_capture_event("after_move", SUBJECT, capture(0, 0, ProbeEnd::upright, clamped)));
    events.push_back(advice_event(SUBJECT, time_of(11), std::nullopt));
    events.push_back(plan_event(SUBJECT, time_of(12), "Upright and inverted, each at 0\u00B0 and 180\u00B0"));
    events.push_back(criterion_event(SUBJECT, time_of(13), "Fatigue tests (5.00 %)"));
    events.push_back(reopened_event(SUBJECT, time_of(14), "1.4.0 (build 7)"));
    return events;
}

// `text` with `from` replaced by `to` at its first place after `after`.
void replace_in(std::string& text, const std::string& after, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from, text.find(after));
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
}

// A record written by the program's own record file.
class WrittenRecord : public testing::Test {
protected:
    TempDir dir;
    RunRecordFile file{dir.path(), record_header(CHANNELS)};

    fs::path write(const std::vector<RecordEvent>& events) {
        for (const RecordEvent& event : events)
            EXPECT_TRUE(file.append(record_line(event, CHANNELS), STAMP));
        return file.path();
    }
    // The record's text with `from` replaced by `to` at its first place after `after`.
    void replace(const std::string& after, const std::string& from, const std::string& to) {
        std::string text = file_bytes(file.path());
        replace_in(text, after, from, to);
        rewrite(text);
    }
    void rewrite(const std::string& text) const {
        std::ofstream(file.path(), std::ios::binary | std::ios::trunc) << text;
    }
    [[nodiscard]] std::string at_line(int line) const {
        return path_text(file.path()) + ", line " + std::to_string(line) + ": ";
    }
};

// ---- round trip ----

TEST_F(WrittenRecord, EveryEventComesBackAsWritten) {
    const std::vector<RecordEvent> events = every_event();
    const fs::path path = write(events);
    const RecordRead read = read_record(path, CHANNELS);
    ASSERT_TRUE(read.reading) << read.refusal;
    const RecordReading& r = *read.reading;

    EXPECT_EQ(r.channels, (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(r.absent_columns.empty());
    EXPECT_TRUE(r.continuable());
    EXPECT_TRUE(r.notes.empty());
    EXPECT_EQ(r.torn_line, 0);
    EXPECT_EQ(r.whole_size, fs::file_size(path));
    EXPECT_EQ(r.last_check, file.last_check());
    ASSERT_EQ(r.events.size(), events.size());
    for (std::size_t i = 0; i < events.size(); ++i) {
        SCOPED_TRACE(events[i].event);
        // The line formed again from what was read is the line written: every cell, every number's
        // shortest form (so its bits: -0, nan, inf, 5e-324 and 0.1 + 0.2 among them).
        EXPECT_EQ(record_line(r.events[i].event, CHANNELS), record_line(events[i], CHANNELS));
        EXPECT_EQ(r.events[i].line, 2 + 2 * static_cast<int>(i)); // each line holds the machine's line break
        EXPECT_EQ(r.events[i].check.size(), 64u);
    }
    EXPECT_EQ(r.events.back().check, file.last_check());
    EXPECT_EQ(r.events[0].event.subject.machine, SUBJECT.machine);
    EXPECT_EQ(r.events[0].event.zero.at(3), 1234567.0);
    EXPECT_TRUE(std::signbit(r.events[1].event.channels.at(2).mean));
    EXPECT_TRUE(std::isnan(r.events[1].event.channels.at(2).std_dev));
    EXPECT_EQ(r.events[1].event.channels.at(1).mean, 0.1 + 0.2);
    EXPECT_EQ(r.events[6].event.zero.at(3), 5e-324);
    EXPECT_NEAR(r.events[1].event.plane_a->result.phi, -0.75 * std::numbers::pi, 1e-15);
    EXPECT_EQ(r.events[2].event.probe_end, ProbeEnd::inverted);
    EXPECT_EQ(r.events[2].event.orientation_deg, 180);

    // Captures numbered as the run numbered them; a deletion names its capture.
    std::vector<int> numbers;
    for (const RecordedEvent& e : r.events)
        numbers.push_back(e.capture_number);
    EXPECT_EQ(numbers, (std::vector<int>{0, 1, 2, 1, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(r.events.back().version, "1.4.0 (build 7)");
}

// The checks as the documentation defines them, worked out from the file's bytes here: the header's
// cells before ",check" start the chain; each line's check is the SHA-256 of the check before it and
// the line's text before its last comma.
TEST_F(WrittenRecord, ChecksChainAsDocumented) {
    const fs::path path = write({bare("plan", 1, PLAIN_SUBJECT), bare("criterion", 2, PLAIN_SUBJECT),
                                 clear_zero_event({"a,b", "", ""}, "t")});
    const std::string text = file_bytes(path);
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = text.find("\r\n", at);
        lines.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    ASSERT_EQ(lines.size(), 4u);
    ASSERT_TRUE(lines[0].ends_with(",check"));
    std::string chain = record_check("", lines[0].substr(0, lines[0].size() - 6));
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::size_t comma = lines[i].rfind(',');
        chain = record_check(chain, lines[i].substr(0, comma));
        EXPECT_EQ(lines[i].substr(comma + 1), chain) << "line " << i + 1;
    }
    EXPECT_EQ(file.last_check(), chain);
}

TEST(RecordCheck, IsTheSha256OfTheCheckBeforeAndTheCells) {
    // The known SHA-256 of "abc", however the text splits between the two parts.
    const std::string ABC = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
    EXPECT_EQ(record_check("", "abc"), ABC);
    EXPECT_EQ(record_check("ab", "c"), ABC);
    EXPECT_EQ(chain_start("abc"), ABC);
    const ChainedLine chained = chained_line("abc\r\n", "");
    EXPECT_EQ(chained.check, ABC);
    EXPECT_EQ(chained.line, "abc," + ABC + "\r\n");
}

// The columns the reader takes back into an event. A column the record gains must be read back too:
// into event_of in record_reader.cpp, and then into this list.
TEST(RecordReaderColumns, AreEveryColumnTheRecordWrites) {
    std::vector<std::string> read = {"time",     "event", "machine",         "specimen",
                                     "operator", "load",  "orientation_deg", "frames"};
    for (const char* column : {"ch1_mean", "ch1_std", "ch1_zero"})
        read.emplace_back(column);
    for (const char* plane : {"A", "B"}) {
        for (const char* column :
             {"eps_ax", "eps_bx", "eps_by", "eps_b_mag", "phi_deg", "percent_bending", "class"})
            read.push_back(std::string(plane) + "_" + column);
    }
    for (const char* column :
         {"probe_serial", "probe_calibration_due", "probe_end", "zero_mode", "adjuster", "amount",
          "toward_deg", "advice_concentricity_amount", "advice_concentricity_toward_deg",
          "advice_angularity_amount", "advice_angularity_toward_deg", "advice_basis", "plan", "criterion",
          "ch1_n_eff"})
        read.emplace_back(column);
    EXPECT_EQ(read_csv(record_header({1})).front(), read);
}

// ---- refusals ----

struct RefusalCase {
    const char* name;
    void (*spoil)(std::string& text); ///< changes the text of the record of `every_event`
    int line;                         ///< the line the message names
    const char* reason;
};
std::ostream& operator<<(std::ostream& out, const RefusalCase& c) {
    return out << c.name;
}

// `reason` with "{header}" and "{header+1}" as the header's width and one more.
std::string with_header_width(std::string reason) {
    const std::size_t width = read_csv(record_header(CHANNELS)).front().size() + 1; // and the check
    for (const auto& [name, value] : {std::pair{"{header+1}", width + 1}, std::pair{"{header}", width}}) {
        if (const std::size_t at = reason.find(name); at != std::string::npos)
            reason.replace(at, std::string_view(name).size(), std::to_string(value));
    }
    return reason;
}

class RecordRefusals : public WrittenRecord, public testing::WithParamInterface<RefusalCase> {};

// Line 2 is the zero, 4 the first capture, 6 the second, 8 the deletion, 10 the cleared zero, 12 the
// capture without zero, 16 the baseline, 20 the trial.
const RefusalCase REFUSALS[] = {
    {"EmptyFile", [](std::string& t) { t.clear(); }, 1, "not a run record: the file is empty."},
    {"OtherCsv", [](std::string& t) { t = "a,b\r\n1,2\r\n"; }, 1,
     "not a run record: the header's column 1 is \"a\" where a run record's is \"time\"."},
    {"HeaderCutShort", [](std::string& t) { t.resize(40); }, 1,
     "not a run record: the header is cut short (it has no line end)."},
    {"ColumnRenamed", [](std::string& t) { replace_in(t, "", ",operator,", ",person,"); }, 1,
     "not a run record: the header's column 5 is \"person\" where a run record's is \"operator\"."},
    {"OtherChannels",
     [](std::string& t) {
         replace_in(t, "", "ch3_mean,ch3_std,ch3_zero,", "");
         replace_in(t, "", ",ch3_n_eff", "");
     },
     1, "the record holds channels 1, 2 where the configuration names 1, 2, 3."},
    {"NotCsv", [](std::string& t) { replace_in(t, "\r\n", "J. Meier", "J. \"Meier\""); }, 2,
     "not CSV: a quote inside an unquoted cell."},
    {"CellAdded", [](std::string& t) { replace_in(t, "clear_zero", ",J. Meier,", ",J. Meier,,"); }, 10,
     "{header+1} cells where the header has {header}."},
    {"MeanNotANumber", [](std::string& t) { replace_in(t, "\r\n", ",12.5,0.0625,", ",12.5x,0.0625,"); }, 2,
     "ch1_mean is \"12.5x\", which is not a number."},
    {"FramesNotWhole", [](std::string& t) { replace_in(t, "\r\n", ",500,", ",500.5,"); }, 2,
     "frames is \"500.5\", which is not a whole number."},
    {"StdMissing", [](std::string& t) { replace_in(t, "\r\n", ",0.0625,", ",,"); }, 2,
     "ch1_std is empty, where a number belongs."},
    {"ProbeEndUnknown", [](std::string& t) { replace_in(t, ",capture,", ",upright,", ",sideways,"); }, 4,
     "probe_end is \"sideways\", neither upright nor inverted."},
    {"UnknownEvent", [](std::string& t) { replace_in(t, "", ",clear_zero,", ",calibrate,"); }, 10,
     "unknown event \"calibrate\"."},
    {"DeleteOfNoCapture", [](std::string& t) { replace_in(t, "", ",delete 1,", ",delete 3,"); }, 8,
     "delete 3 out of order: no capture 3 was recorded before it."},
    {"ClearZeroWithoutZero", [](std::string& t) { replace_in(t, "", ",zero,", ",clear_zero,"); }, 2,
     "clear_zero out of order: no zero is in force."},
    {"CaptureWithAnotherZero",
     [](std::string& t) { replace_in(t, ",capture,", ",1234567.0,", ",1234568.0,"); }, 4,
     "capture out of order: its zero is not the zero recorded on line 2."},
    {"CaptureWithAZeroNoneInForce", [](std::string& t) { replace_in(t, "", ",zero,", ",plan,"); }, 4,
     "capture out of order: it has a zero, but none is in force."},
    {"CaptureMissingTheZeroInForce", [](std::string& t) { replace_in(t, "", ",clear_zero,", ",plan,"); }, 12,
     "capture out of order: its zero is not the zero recorded on line 2."},
    {"AdviceBeforeBaseline", [](std::string& t) { replace_in(t, "", ",baseline,", ",capture,"); }, 18,
     "advice out of order: no baseline was captured before it."},
    {"TrialTwice", [](std::string& t) { replace_in(t, ",trial,", ",after_move,", ",trial,"); }, 22,
     "trial out of order: the trial move on line 20 was not captured after yet."},
    {"NotUtf8", [](std::string& t) { replace_in(t, ",capture,", "J. Meier", "J. M\xfcller"); }, 4,
     "not UTF-8 text."},
    {"DeleteWithoutNumber", [](std::string& t) { replace_in(t, "", ",delete 1,", ",delete 01,"); }, 8,
     "unknown event \"delete 01\"."},
    // What the program can't have written, its check made to match or not: the check is no authority
    // on whether a line makes sense.
    {"FramesBelowZero", [](std::string& t) { replace_in(t, "\r\n", ",500,", ",-5,"); }, 2,
     "frames is \"-5\", below 0 frames."},
    {"MeanNotFinite", [](std::string& t) { replace_in(t, "\r\n", ",12.5,0.0625,", ",nan,0.0625,"); }, 2,
     "ch1_mean is \"nan\", where the program records finite means only."},
    {"ZeroNotFinite", [](std::string& t) { replace_in(t, ",capture,", ",12.5,", ",inf,"); }, 4,
     "ch1_zero is \"inf\", where the program records finite means only."},
    {"SpreadNaNOverManyFrames", [](std::string& t) { replace_in(t, "\r\n", ",0.0625,", ",nan,"); }, 2,
     "ch1_std is \"nan\", which is no standard deviation of a mean worth 500 frames."},
    {"SpreadInfinite", [](std::string& t) { replace_in(t, "\r\n", ",0.0625,", ",inf,"); }, 2,
     "ch1_std is \"inf\", which is no standard deviation of a mean worth 500 frames."},
    {"SpreadBelowZero", [](std::string& t) { replace_in(t, "\r\n", ",0.0625,", ",-0.0625,"); }, 2,
     "ch1_std is \"-0.0625\", which is no standard deviation of a mean worth 500 frames."},
    {"EffectiveFramesBelowOne", [](std::string& t) { replace_in(t, ",capture,", ",1.0,", ",0.5,"); }, 4,
     "ch2_n_eff is \"0.5\", where a mean is worth 1 frame or more."},
    {"OrientationUnknown", [](std::string& t) { replace_in(t, ",capture,", ",0,251,", ",45,251,"); }, 4,
     "orientation_deg is \"45\", where the probe is turned by 0, 90, 180 or 270 degrees."},
    {"LineBeyondTheBound",
     [](std::string& t) { replace_in(t, ",capture,", "J. Meier", std::string(70 * 1024, 'J')); }, 4,
     "the line is longer than 65536 bytes, which no line of a run record is."},
};

TEST_P(RecordRefusals, NameFileLineAndReasonAndChangeNothing) {
    write(every_event());
    std::string text = file_bytes(file.path());
    GetParam().spoil(text);
    rewrite(text);

    const RecordRead read = read_record(file.path(), CHANNELS);
    EXPECT_FALSE(read.reading);
    EXPECT_EQ(read.refusal, at_line(GetParam().line) + with_header_width(GetParam().reason));
    EXPECT_EQ(file_bytes(file.path()), text);
}

INSTANTIATE_TEST_SUITE_P(Refusals, RecordRefusals, testing::ValuesIn(REFUSALS),
                         [](const testing::TestParamInfo<RefusalCase>& info) {
                             return std::string(info.param.name);
                         });

// Orders that only a record spoiled by hand shows, each read from the program's own lines.
struct OrderCase {
    const char* name;
    std::vector<RecordEvent> events;
    int line;
    const char* reason;
};
std::ostream& operator<<(std::ostream& out, const OrderCase& c) {
    return out << c.name;
}

class RecordOrder : public WrittenRecord, public testing::WithParamInterface<OrderCase> {};

TEST_P(RecordOrder, IsRefusedAtTheLineOutOfOrder) {
    write(GetParam().events);
    const RecordRead read = read_record(file.path(), CHANNELS);
    EXPECT_EQ(read.refusal, at_line(GetParam().line) + GetParam().reason);
}

const Capture PLAIN = capture(1, 0, ProbeEnd::upright, {});

INSTANTIATE_TEST_SUITE_P(
    Events, RecordOrder,
    testing::Values(OrderCase{"DeletedTwice",
                              {capture_event(SUBJECT, PLAIN), delete_event(SUBJECT, "t", PLAIN),
                               delete_event(SUBJECT, "t", PLAIN)},
                              6,
                              "delete 1 out of order: capture 1 was deleted on line 4."},
                    OrderCase{"TrialBeforeBaseline",
                              {trial_event(SUBJECT, "t", "angularity", 0.05, 90.0)},
                              2,
                              "trial out of order: no baseline was captured before it."},
                    OrderCase{"AfterMoveBeforeBaseline",
                              {adjustment_capture_event("after_move", SUBJECT, PLAIN)},
                              2,
                              "after_move out of order: no baseline was captured before it."},
                    OrderCase{"AdviceBeforeBaseline",
                              {advice_event(SUBJECT, "t", std::nullopt)},
                              2,
                              "advice out of order: no baseline was captured before it."}),
    [](const testing::TestParamInfo<OrderCase>& info) { return std::string(info.param.name); });

// ---- a changed record is read, not continued ----

TEST_F(WrittenRecord, DigitChangedInACaptureIsNamedByItsLine) {
    write(every_event());
    replace(",capture,", ",1500.25,", ",1500.35,"); // the first capture, on line 4
    const RecordRead read = read_record(file.path(), CHANNELS);
    ASSERT_TRUE(read.reading) << read.refusal;
    EXPECT_FALSE(read.reading->continuable());
    EXPECT_EQ(read.reading->chain_broken_line, 4);
    EXPECT_EQ(
        read.reading->notes,
        (std::vector<std::string>{at_line(4) + "the check doesn't match: this line was changed, or lines "
                                               "before it were removed or added. The record can be read, "
                                               "not continued."}));
    ASSERT_EQ(read.reading->events.size(), every_event().size());
    EXPECT_EQ(read.reading->events[1].event.plane_a->result.eps_ax, 1500.35);
}

TEST_F(WrittenRecord, LineRemovedIsNamedByTheLineAfterIt) {
    write({bare("plan", 1, PLAIN_SUBJECT), bare("criterion", 2, PLAIN_SUBJECT),
           bare("plan", 3, PLAIN_SUBJECT)});
    std::string text = file_bytes(file.path());
    const std::size_t second = text.find("\r\n", text.find(",plan,", text.find("\r\n"))) + 2;
    text.erase(second, text.find("\r\n", second) + 2 - second);
    rewrite(text);
    const RecordRead read = read_record(file.path(), CHANNELS);
    ASSERT_TRUE(read.reading) << read.refusal;
    EXPECT_EQ(read.reading->chain_broken_line, 3);
    EXPECT_EQ(read.reading->events.size(), 2u);
}

// ---- a last line cut short ----

struct TornCase {
    const char* name;
    std::size_t (*keep)(const std::string& last_line); ///< how much of the last line is there
};
std::ostream& operator<<(std::ostream& out, const TornCase& c) {
    return out << c.name;
}
class TornLastLine : public WrittenRecord, public testing::WithParamInterface<TornCase> {};

TEST_P(TornLastLine, IsLeftOutWithANote) {
    write(every_event());
    const std::string whole = file_bytes(file.path());
    ASSERT_TRUE(file.append(record_line(every_event()[1], CHANNELS), STAMP));
    const std::string last = file_bytes(file.path()).substr(whole.size());
    rewrite(whole + last.substr(0, GetParam().keep(last)));

    const RecordRead read = read_record(file.path(), CHANNELS);
    ASSERT_TRUE(read.reading) << read.refusal;
    const int torn_line = 2 + 2 * static_cast<int>(every_event().size());
    EXPECT_EQ(read.reading->torn_line, torn_line);
    EXPECT_EQ(read.reading->events.size(), every_event().size());
    EXPECT_EQ(read.reading->whole_size, whole.size());
    EXPECT_TRUE(read.reading->continuable());
    EXPECT_EQ(
        read.reading->notes,
        (std::vector<std::string>{at_line(torn_line) + "the last line is cut short (it has no line end) "
                                                       "and is left out; the lines before it are used."}));
}

INSTANTIATE_TEST_SUITE_P(
    Cuts, TornLastLine,
    testing::Values(TornCase{"InsideTheQuotedMachine", [](const std::string& l) { return l.find('"') + 3; }},
                    TornCase{"InsideACharacter", [](const std::string& l) { return l.find('\xc3') + 1; }},
                    TornCase{"HalfWay", [](const std::string& l) { return l.size() / 2; }},
                    TornCase{"BeforeTheCr", [](const std::string& l) { return l.size() - 2; }},
                    TornCase{"BeforeTheLf", [](const std::string& l) { return l.size() - 1; }}),
    [](const testing::TestParamInfo<TornCase>& info) { return std::string(info.param.name); });

// ---- what a file holds before, or instead of, the record ----

// A record of its header alone (its first event's line never written), and one reopened then: the
// reopened line right after the header is the program's own.
TEST_F(WrittenRecord, OfItsHeaderAloneAndReopenedThenIsRead) {
    std::ofstream(dir.path() / "header_only.csv", std::ios::binary)
        << without_line_end(record_header(CHANNELS)) << ",check\r\n";
    const RecordRead header_only = read_record(dir.path() / "header_only.csv", CHANNELS);
    ASSERT_TRUE(header_only.reading) << header_only.refusal;
    EXPECT_TRUE(header_only.reading->events.empty());
    EXPECT_TRUE(header_only.reading->continuable());
    EXPECT_TRUE(header_only.reading->last_check.empty());

    write({reopened_event(SUBJECT, "t", "1.4.0"), capture_event(SUBJECT, PLAIN)});
    const RecordRead reopened = read_record(file.path(), CHANNELS);
    ASSERT_TRUE(reopened.reading) << reopened.refusal;
    ASSERT_EQ(reopened.reading->events.size(), 2U);
    EXPECT_EQ(reopened.reading->events[0].version, "1.4.0");
    EXPECT_EQ(reopened.reading->events[1].capture_number, 1);
    EXPECT_TRUE(reopened.reading->continuable());
}

// A spreadsheet saves UTF-8 with a byte-order mark before the header: passed over, the record reads as
// without it, its lines' offsets counted from the file's first byte.
TEST_F(WrittenRecord, ByteOrderMarkBeforeTheHeaderIsPassedOver) {
    write(every_event());
    const std::string text = file_bytes(file.path());
    rewrite("\xEF\xBB\xBF" + text);
    const RecordRead read = read_record(file.path(), CHANNELS);
    ASSERT_TRUE(read.reading) << read.refusal;
    EXPECT_EQ(read.reading->events.size(), every_event().size());
    EXPECT_TRUE(read.reading->continuable()) << "the chain starts from the header's cells, not the mark";
    EXPECT_EQ(read.reading->whole_size, text.size() + 3);
    EXPECT_EQ(read.reading->events[0].line, 2);
}

struct FileCase {
    const char* name;
    fs::path (*make)(const fs::path& dir); ///< what is named as the record; empty: skipped here
    const char* reason;                    ///< after "<file>: can't be read: "
};
std::ostream& operator<<(std::ostream& out, const FileCase& c) {
    return out << c.name;
}
class UnreadableFile : public testing::TestWithParam<FileCase> {};

// Only a regular file is read, and the reason it can't be is the system's, in words, with no line.
TEST_P(UnreadableFile, IsNamedWithTheReason) {
    TempDir dir;
    const fs::path path = GetParam().make(dir.path());
    if (path.empty())
        GTEST_SKIP() << "not on this system";
    const RecordRead read = read_record(path, CHANNELS);
    EXPECT_FALSE(read.reading);
    EXPECT_EQ(read.refusal, path_text(path) + ": can't be read: " + GetParam().reason + ".");
}

const FileCase FILE_CASES[] = {
    FileCase{"Missing", [](const fs::path& d) { return d / "alignment_run.csv"; }, "there is no such file"},
    FileCase{"Directory",
             [](const fs::path& d) {
                 fs::create_directory(d / "alignment_run.csv");
                 return d / "alignment_run.csv";
             },
             "it is a directory"},
#ifndef _WIN32
    // A FIFO with no writer: reading it would wait for ever; it is refused at once.
    FileCase{"Fifo",
             [](const fs::path& d) {
                 const fs::path fifo = d / "alignment_run.csv";
                 return ::mkfifo(fifo.c_str(), 0600) == 0 ? fifo : fs::path();
             },
             "it is not a regular file"},
    FileCase{"EndlessDevice", [](const fs::path&) { return fs::path("/dev/zero"); },
             "it is not a regular file"},
    FileCase{"NoReadPermission",
             [](const fs::path& d) {
                 const fs::path record = d / "alignment_run.csv";
                 std::ofstream(record) << "time\r\n";
                 fs::permissions(record, fs::perms::owner_write);
                 // The superuser reads it all the same.
                 return ::geteuid() == 0 ? fs::path() : record;
             },
             "permission denied"},
#endif
    FileCase{"LinkToNothing",
             [](const fs::path& d) {
                 std::error_code error;
                 fs::create_symlink(d / "gone.csv", d / "alignment_run.csv", error);
                 return error ? fs::path() : d / "alignment_run.csv";
             },
             "there is no such file"},
};

INSTANTIATE_TEST_SUITE_P(Files, UnreadableFile, testing::ValuesIn(FILE_CASES),
                         [](const testing::TestParamInfo<FileCase>& info) {
                             return std::string(info.param.name);
                         });

// ---- reading holds one line at a time ----

// A record made up as it is read, `lines` times `line` after `header`, counting what the reader took.
class MadeUpRecord : public RecordSource {
public:
    MadeUpRecord(std::string header, std::string line, long long lines)
        : header_(std::move(header)), line_(std::move(line)), lines_(lines) {}

    std::size_t read(char* into, std::size_t size) override {
        std::size_t n = 0;
        for (; n < size; ++n, ++handed_out) {
            const std::size_t at = static_cast<std::size_t>(handed_out);
            if (at < header_.size()) {
                into[n] = header_[at];
                continue;
            }
            const long long in_lines = handed_out - static_cast<long long>(header_.size());
            if (lines_ >= 0 && in_lines >= lines_ * static_cast<long long>(line_.size()))
                break;
            into[n] = line_[static_cast<std::size_t>(in_lines % static_cast<long long>(line_.size()))];
        }
        return n;
    }
    long long handed_out = 0; ///< bytes the reader has taken so far

private:
    std::string header_;
    std::string line_;
    long long lines_; ///< -1: the line goes on for ever, no line end in it
};

std::string record_header_line() {
    return std::string(without_line_end(record_header(CHANNELS))) + "," + std::string(CHECK_COLUMN) + "\r\n";
}

// The bound: no line the program writes is as long, and what the reader holds stays near it.
constexpr long long LINE_BOUND = 64 * 1024;

struct EndlessCase {
    const char* name;
    std::string header;
    std::string line; ///< repeated without end
    int refused_line;
};
std::ostream& operator<<(std::ostream& out, const EndlessCase& c) {
    return out << c.name;
}
class EndlessLine : public testing::TestWithParam<EndlessCase> {};

// A line without end (a file of one endless line, or an endless torn last line) is refused once it
// passes the bound, with its line number, before the reader has taken much more than the bound.
TEST_P(EndlessLine, IsRefusedAtTheBoundWithoutBeingHeld) {
    MadeUpRecord source(GetParam().header, GetParam().line, -1);
    const RecordRead read = read_record_from(source, "r.csv", CHANNELS);
    EXPECT_FALSE(read.reading);
    EXPECT_EQ(read.refusal, "r.csv, line " + std::to_string(GetParam().refused_line) +
                                ": the line is longer than 65536 bytes, which no line of a run record is.");
    EXPECT_LE(source.handed_out, static_cast<long long>(GetParam().header.size()) + 3 * LINE_BOUND);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, EndlessLine,
    testing::Values(EndlessCase{"Header", "", "time,event,", 1},
                    EndlessCase{"UnquotedAfterTheHeader", record_header_line(), "x", 2},
                    EndlessCase{"InsideQuotes", record_header_line() + "\"", "a\r\n,", 2}),
    [](const testing::TestParamInfo<EndlessCase>& info) { return std::string(info.param.name); });

// A long record is read as it comes: when an event reaches its taker, the reader has taken no more of
// the file than that event's line and a bounded stretch after it, and keeps no event itself.
TEST(LongRecord, IsReadAsItComesKeepingNoEvent) {
    constexpr long long LINES = 20000;
    std::string line = record_line(capture_event(PLAIN_SUBJECT, PLAIN), CHANNELS);
    line = std::string(without_line_end(line)) + "," + std::string(64, '0') + "\r\n";
    const std::string header = record_header_line();
    MadeUpRecord source(header, line, LINES);
    long long events = 0;
    long long most_ahead = 0;
    const RecordRead read = read_record_from(source, "r.csv", CHANNELS, [&](RecordedEvent&& e) {
        ++events;
        const long long line_end =
            static_cast<long long>(header.size()) + static_cast<long long>(line.size()) * (e.line - 1);
        most_ahead = std::max(most_ahead, source.handed_out - line_end);
        return std::optional<std::string>();
    });
    ASSERT_TRUE(read.reading) << read.refusal;
    EXPECT_EQ(events, LINES);
    EXPECT_TRUE(read.reading->events.empty());
    EXPECT_FALSE(read.reading->continuable()) << "the made-up checks don't match";
    EXPECT_EQ(read.reading->whole_size, header.size() + static_cast<std::size_t>(LINES) * line.size());
    EXPECT_LE(most_ahead, 2 * LINE_BOUND);
}

// ---- the previous version's columns ----

// A record of the columns before plan, criterion and check, written by the program with those
// columns taken out: a zero, two captures, a deletion and the adjustment's events.
TEST(PreviousVersionRecord, IsReadNamingTheColumnsItLacks) {
    const fs::path fixture = fs::path(RECORD_FIXTURE_DIR) / "previous_version_record.csv";
    const RecordRead read = read_record(fixture, {1, 2, 3, 4, 5, 6, 7, 8});
    ASSERT_TRUE(read.reading) << read.refusal;
    const RecordReading& r = *read.reading;
    EXPECT_TRUE(r.lacks("check"));
    for (const std::string& column : r.absent_columns)
        EXPECT_TRUE(column == "plan" || column == "criterion" || column == "check" ||
                    column.ends_with("_n_eff"))
            << column;
    EXPECT_TRUE(r.continuable());
    EXPECT_TRUE(r.last_check.empty());
    std::vector<std::string> kinds;
    for (const RecordedEvent& e : r.events) {
        kinds.push_back(e.event.event);
        EXPECT_TRUE(e.check.empty());
    }
    EXPECT_EQ(kinds, (std::vector<std::string>{"zero", "capture", "capture", "delete 1", "baseline", "advice",
                                               "trial", "after_move", "advice"}));
    EXPECT_EQ(r.events[0].event.subject.machine, "Zwick Z250");
    EXPECT_EQ(r.events[0].event.zero_mode, "zeroed hanging free");
    EXPECT_EQ(r.events[2].event.orientation_deg, 180);
    EXPECT_EQ(r.events[2].capture_number, 2);
    EXPECT_EQ(r.events[6].event.adjustment.adjuster, "concentricity");
}
} // namespace
