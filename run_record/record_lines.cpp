/*
 * Turns the events of a run into CSV lines and forms the header that names their cells. The event
 * builders fill just the fields their kind of event uses, and record_line writes a cell for each
 * column all the same, so that a line is as wide as its header. record_header and record_line go
 * through the columns in the same sequence, each on its own: a column added to one needs its cell
 * at the same place in the other. Both sort the channels they are given, so a header and its lines
 * need the same set of channels, in whatever order.
 */
#include "record_lines.h"

#include "angle_units.h"
#include "csv_line.h"

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {
// The order in which record_line adds plane_a and plane_b.
constexpr std::string_view PLANES[] = {"A", "B"};
constexpr std::string_view PLANE_COLUMNS[] = {"eps_ax",  "eps_bx",          "eps_by", "eps_b_mag",
                                              "phi_deg", "percent_bending", "class"};

// The channels' columns in ascending order, each once, whatever order the configuration lists them in,
// so that the header and every line agree.
std::vector<int> ascending(std::vector<int> channels) {
    std::sort(channels.begin(), channels.end());
    // unique drops only neighbouring duplicates, so the sort has to come first: {3, 1, 3} becomes
    // {1, 3, 3}, then {1, 3}.
    channels.erase(std::unique(channels.begin(), channels.end()), channels.end());
    return channels;
}

// A plane's cells in the order of PLANE_COLUMNS; all empty when the event has no figures for it.
void add_plane(CsvLine& line, const std::optional<PlaneFigures>& plane) {
    if (!plane) {
        // One empty cell for each of the plane's columns, or the cells after it would move to the
        // left, under other names.
        for (std::size_t i = 0; i < std::size(PLANE_COLUMNS); ++i)
            line.empty();
        return;
    }
    const BendingResult& r = plane->result;
    line.number(r.eps_ax);
    line.number(r.eps_bx);
    line.number(r.eps_by);
    line.number(r.eps_b_mag);
    // The result holds phi in radians and the column is in degrees: pi / 2 is written as about 90.
    // The reader turns it back.
    line.number(degrees_from_radians(r.phi));
    line.number(r.percent_bending);
    line.text(plane->class_name);
}
// The alignment adjustment's columns, after the probe's and the zero's.
constexpr std::string_view ADJUSTMENT_COLUMNS[] = {"adjuster",
                                                   "amount",
                                                   "toward_deg",
                                                   "advice_concentricity_amount",
                                                   "advice_concentricity_toward_deg",
                                                   "advice_angularity_amount",
                                                   "advice_angularity_toward_deg",
                                                   "advice_basis"};

void add_adjustment_header(CsvLine& line) {
    for (const std::string_view column : ADJUSTMENT_COLUMNS)
        line.text(std::string(column));
}

void add_adjustment(CsvLine& line, const AdjustmentCells& cells) {
    const auto add = [&line](const std::optional<double>& value) {
        if (value)
            line.number(*value);
        else
            line.empty();
    };
    line.text(cells.adjuster);
    // The order here has to be that of ADJUSTMENT_COLUMNS between adjuster and advice_basis. The
    // list holds pointers, so no optional is copied.
    for (const auto* value : {&cells.amount, &cells.toward_deg, &cells.advice_concentricity_amount,
                              &cells.advice_concentricity_toward_deg, &cells.advice_angularity_amount,
                              &cells.advice_angularity_toward_deg})
        add(*value);
    line.text(cells.advice_basis);
}
} // namespace

// The width is 36 columns and four more per channel: channels {2, 1} give 8 + 6 + 14 + 4 + 8 + 2 +
// 2 = 44, with ch1 before ch2. The reader compares a file's header with this one name by name, so
// a renamed or moved column makes it refuse records written before.
std::string record_header(const std::vector<int>& channels) {
    CsvLine line;
    for (const char* name :
         {"time", "event", "machine", "specimen", "operator", "load", "orientation_deg", "frames"})
        line.text(name);
    for (const int channel : ascending(channels)) {
        // The reader finds a record's channels by the ch<N>_mean names, so their spelling is part
        // of the format.
        const std::string prefix = "ch" + std::to_string(channel) + "_";
        for (const char* column : {"mean", "std", "zero"})
            line.text(prefix + column);
    }
    for (const std::string_view plane : PLANES) {
        for (const std::string_view column : PLANE_COLUMNS)
            line.text(std::string(plane) + "_" + std::string(column));
    }
    for (const char* name : {"probe_serial", "probe_calibration_due", "probe_end", "zero_mode"})
        line.text(name);
    add_adjustment_header(line);
    line.text("plan");
    line.text("criterion");
    for (const int channel : ascending(channels))
        line.text("ch" + std::to_string(channel) + "_n_eff");
    return std::move(line).finish();
}

// The list of channels decides which cells are written: a listed channel the event lacks gets
// empty cells, and one the event has but the list doesn't is left out.
std::string record_line(const RecordEvent& event, const std::vector<int>& channels) {
    CsvLine line;
    line.text(event.time);
    line.text(event.event);
    line.text(event.subject.machine);
    line.text(event.subject.specimen);
    line.text(event.subject.operator_name);
    line.text(event.load);
    line.optional_number(event.orientation_deg);
    line.optional_number(event.frames);
    for (const int channel : ascending(channels)) {
        if (const auto average = event.channels.find(channel); average != event.channels.end()) {
            line.number(average->second.mean);
            line.number(average->second.std_dev);
        } else {
            line.empty();
            line.empty();
        }
        // Looked up apart from the average, as an event may have one without the other: a zero
        // alone gives two empty cells and then the zero.
        if (const auto zero = event.zero.find(channel); zero != event.zero.end())
            line.number(zero->second);
        else
            line.empty();
    }
    add_plane(line, event.plane_a);
    add_plane(line, event.plane_b);
    line.text(event.subject.probe_serial);
    line.text(event.subject.probe_calibration_due);
    if (event.probe_end)
        line.text(*event.probe_end == ProbeEnd::inverted ? "inverted" : "upright");
    else
        line.empty();
    line.text(event.zero_mode);
    add_adjustment(line, event.adjustment);
    line.text(event.plan);
    line.text(event.criterion);
    // The independent frames each mean is worth, which its uncertainty needs (empty where not known);
    // after the columns of the earlier versions, so that their order stays.
    for (const int channel : ascending(channels)) {
        // An effective count of 0 stands for not known and is left empty; written as 0, it would
        // be refused by the reader, which takes counts of 1 or more.
        if (const auto average = event.channels.find(channel);
            average != event.channels.end() && average->second.effective_frames != 0.0)
            line.number(average->second.effective_frames);
        else
            line.empty();
    }
    return std::move(line).finish();
}

// The reader compares the zero of later captures with this one bit for bit, so they have to carry
// the same values.
RecordEvent zero_event(const RunSubject& subject, const std::string& time, long long frames,
                       const std::map<int, ChannelAverage>& channels, const ChannelMap& zero) {
    RecordEvent event;
    event.time = time;
    event.event = "zero";
    event.subject = subject;
    event.frames = frames;
    event.channels = channels;
    event.zero = zero;
    return event;
}

// With no zero in force after this line, the reader refuses a capture that still has zero cells.
RecordEvent clear_zero_event(const RunSubject& subject, const std::string& time) {
    RecordEvent event;
    event.time = time;
    event.event = "clear_zero";
    event.subject = subject;
    return event;
}

// The capture's number is not written: the reader counts the "capture" lines from 1, so they have
// to be recorded in the order of their numbers.
RecordEvent capture_event(const RunSubject& subject, const Capture& capture) {
    RecordEvent event;
    event.time = capture.time;
    event.event = "capture";
    event.subject = subject;
    event.load = capture.label.load;
    event.orientation_deg = capture.label.orientation_deg;
    event.probe_end = capture.label.end;
    event.frames = capture.frames;
    event.channels = capture.channels;
    event.zero = capture.zero;
    event.plane_a = capture.a;
    event.plane_b = capture.b;
    return event;
}

// Names the capture by its number, as in "delete 3", and repeats its label but none of its
// figures. The reader refuses a number that no earlier line captured or that was deleted before.
RecordEvent delete_event(const RunSubject& subject, const std::string& time, const Capture& deleted) {
    RecordEvent event;
    event.time = time;
    event.event = "delete " + std::to_string(deleted.number);
    event.subject = subject;
    event.load = deleted.label.load;
    event.orientation_deg = deleted.label.orientation_deg;
    event.probe_end = deleted.label.end;
    return event;
}

// The reader accepts a plan or criterion line at any point of the run.
RecordEvent plan_event(const RunSubject& subject, const std::string& time, const std::string& plan) {
    RecordEvent event;
    event.time = time;
    event.event = "plan";
    event.subject = subject;
    event.plan = plan;
    return event;
}

// Leaves the plan cell empty: a change of criterion says nothing about the plan.
RecordEvent criterion_event(const RunSubject& subject, const std::string& time,
                            const std::string& criterion) {
    RecordEvent event;
    event.time = time;
    event.event = "criterion";
    event.subject = subject;
    event.criterion = criterion;
    return event;
}
