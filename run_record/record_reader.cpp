#include "record_reader.h"

#include "angle_units.h"
#include "csv_record.h"
#include "number_format.h"
#include "number_reading.h"
#include "path_text.h"
#include "record_check.h"
#include "record_source.h"
#include "reopened_event.h"
#include "utf8_text.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <map>
#include <utility>

namespace {
// The columns the record gained with its second version; a record of the first lacks all of them, and
// the effective frame counts too.
constexpr std::string_view SECOND_VERSION_COLUMNS[] = {"plan", "criterion", CHECK_COLUMN};

constexpr std::string_view PLANE_NUMBER_COLUMNS[] = {"eps_ax",    "eps_bx",  "eps_by",
                                                     "eps_b_mag", "phi_deg", "percent_bending"};
constexpr std::string_view PLANE_CLASS_COLUMN = "class";
// How far the probe can be turned in the grips (capture.h).
constexpr long long ORIENTATIONS_DEG[] = {0, 90, 180, 270};

// What makes the reader refuse, at a line.
struct Refusal {
    int line;
    std::string reason;
};

// What an EventSink refused an event with, as it said it.
struct TakerRefusal {
    std::string message;
};

std::vector<int> ascending(std::vector<int> channels) {
    std::sort(channels.begin(), channels.end());
    channels.erase(std::unique(channels.begin(), channels.end()), channels.end());
    return channels;
}

// The program's header for `channels`, as column names, with the check column last.
std::vector<std::string> current_columns(const std::vector<int>& channels) {
    const std::string header = record_header(channels);
    std::vector<std::string> columns = read_csv_record(header, 0).fields;
    columns.emplace_back(CHECK_COLUMN);
    return columns;
}

bool is_second_version_column(std::string_view column) {
    return std::find(std::begin(SECOND_VERSION_COLUMNS), std::end(SECOND_VERSION_COLUMNS), column) !=
           std::end(SECOND_VERSION_COLUMNS);
}

// The columns the record gained with its third version: each channel's effective frame count.
bool is_third_version_column(std::string_view column) {
    return column.starts_with("ch") && column.ends_with("_n_eff");
}

// The header's forms, newest first: the program's, the second version's (no effective frame counts),
// the first's (no plan, criterion and check either).
std::vector<std::vector<std::string>> header_forms(const std::vector<int>& channels) {
    std::vector<std::vector<std::string>> forms{current_columns(channels)};
    forms.push_back(forms.back());
    std::erase_if(forms.back(), [](const std::string& column) { return is_third_version_column(column); });
    forms.push_back(forms.back());
    std::erase_if(forms.back(), [](const std::string& column) { return is_second_version_column(column); });
    return forms;
}

std::string in_quotes(std::string_view text) {
    std::string quoted(1, '"');
    quoted.append(text).push_back('"');
    return quoted;
}

std::string listed(const std::vector<int>& numbers) {
    std::string text;
    for (const int n : numbers)
        text += (text.empty() ? "" : ", ") + std::to_string(n);
    return text.empty() ? "none" : text;
}

// The channels a header names by its ch<N>_mean columns, in the file's order.
std::vector<int> channels_named(const std::vector<std::string>& header) {
    std::vector<int> channels;
    for (const std::string& column : header) {
        if (!column.starts_with("ch") || !column.ends_with("_mean"))
            continue;
        const std::string_view digits = std::string_view(column).substr(2, column.size() - 7);
        if (digits.empty() ||
            !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        const IntegerReading n = decimal_to_integer(false, digits);
        if (!n.overflow && n.magnitude <= static_cast<std::uint64_t>(std::numeric_limits<int>::max()))
            channels.push_back(static_cast<int>(n.magnitude));
    }
    return channels;
}

// Why `header` isn't `expected`: the first column that differs, or the count.
std::string header_difference(const std::vector<std::string>& header,
                              const std::vector<std::string>& expected) {
    for (std::size_t i = 0; i < header.size() && i < expected.size(); ++i) {
        if (header[i] != expected[i])
            return "not a run record: the header's column " + std::to_string(i + 1) + " is " +
                   in_quotes(header[i]) + " where a run record's is " + in_quotes(expected[i]) + ".";
    }
    return "not a run record: the header has " + std::to_string(header.size()) +
           " columns where a run record's has " + std::to_string(expected.size()) + ".";
}

// The header's columns checked against the program's for the configured channels; the record's
// channels and the columns it lacks follow.
void take_header(const std::vector<std::string>& header, const std::vector<int>& configured,
                 RecordReading& reading) {
    const std::vector<int> named = channels_named(header);
    const std::vector<std::vector<std::string>> forms = header_forms(named);
    if (std::find(forms.begin(), forms.end(), header) == forms.end()) {
        // Told against the form of the header's width, where there is one: an earlier record's column
        // that differs is named, not its count.
        const std::vector<std::vector<std::string>> wanted = header_forms(configured);
        const auto same_width = std::find_if(wanted.begin(), wanted.end(),
                                             [&](const auto& form) { return form.size() == header.size(); });
        throw Refusal{1,
                      header_difference(header, same_width != wanted.end() ? *same_width : wanted.front())};
    }
    if (named != configured)
        throw Refusal{1, "the record holds channels " + listed(named) + " where the configuration names " +
                             listed(configured) + "."};
    reading.header = header;
    reading.channels = named;
    for (const std::string& column : forms.front()) {
        if (std::find(header.begin(), header.end(), column) == header.end())
            reading.absent_columns.push_back(column);
    }
}

// One line's cells by column name; a column the record lacks reads as an empty cell.
class LineCells {
public:
    LineCells(const std::vector<std::string>& header, const std::vector<std::string>& cells, int line)
        : header_(header), cells_(cells), line_(line) {}

    [[nodiscard]] const std::string& text(std::string_view column) const {
        static const std::string NONE;
        const auto at = std::find(header_.begin(), header_.end(), column);
        return at == header_.end() ? NONE : cells_[static_cast<std::size_t>(at - header_.begin())];
    }
    [[nodiscard]] std::optional<double> number(std::string_view column) const {
        const std::string& cell = text(column);
        if (cell.empty())
            return std::nullopt;
        const std::optional<double> value = number_from_text(cell);
        if (!value)
            throw Refusal{line_, std::string(column) + " is " + in_quotes(cell) + ", which is not a number."};
        return value;
    }
    [[nodiscard]] double required_number(std::string_view column) const {
        const std::optional<double> value = number(column);
        if (!value)
            throw Refusal{line_, std::string(column) + " is empty, where a number belongs."};
        return *value;
    }
    [[nodiscard]] std::optional<long long> integer(std::string_view column) const {
        const std::string& cell = text(column);
        if (cell.empty())
            return std::nullopt;
        const std::optional<IntegerReading> value = integer_from_text(cell);
        constexpr auto LARGEST = static_cast<std::uint64_t>(std::numeric_limits<long long>::max());
        if (!value || value->overflow || value->magnitude > LARGEST)
            throw Refusal{line_,
                          std::string(column) + " is " + in_quotes(cell) + ", which is not a whole number."};
        const auto magnitude = static_cast<long long>(value->magnitude);
        return value->negative ? -magnitude : magnitude;
    }
    [[nodiscard]] int line() const { return line_; }

private:
    const std::vector<std::string>& header_;
    const std::vector<std::string>& cells_;
    int line_;
};

// The direction in radians that the record writes as `degrees`: the nearest to degrees / (180 / pi) that
// gives `degrees` again, so that a line formed from the event read is the line read.
double radians_writing_as(double degrees) {
    double radians = radians_from_degrees(degrees);
    for (int step = 0; step < 4 && std::isfinite(radians); ++step) {
        const double written = degrees_from_radians(radians);
        if (written == degrees)
            break;
        radians = std::nextafter(radians, written < degrees ? std::numeric_limits<double>::infinity()
                                                            : -std::numeric_limits<double>::infinity());
    }
    return radians;
}

std::optional<PlaneFigures> plane_of(const LineCells& cells, const std::string& plane) {
    const auto column = [&plane](std::string_view name) { return plane + "_" + std::string(name); };
    bool any = !cells.text(column(PLANE_CLASS_COLUMN)).empty();
    for (const std::string_view name : PLANE_NUMBER_COLUMNS)
        any = any || !cells.text(column(name)).empty();
    if (!any)
        return std::nullopt;
    PlaneFigures figures;
    BendingResult& r = figures.result;
    r.eps_ax = cells.required_number(column("eps_ax"));
    r.eps_bx = cells.required_number(column("eps_bx"));
    r.eps_by = cells.required_number(column("eps_by"));
    r.eps_b_mag = cells.required_number(column("eps_b_mag"));
    r.phi = radians_writing_as(cells.required_number(column("phi_deg")));
    r.percent_bending = cells.required_number(column("percent_bending"));
    figures.class_name = cells.text(column(PLANE_CLASS_COLUMN));
    return figures;
}

// A mean or a zero: the program takes neither from frames whose mean is not finite.
double finite_number(const LineCells& cells, const std::string& column) {
    const double value = cells.required_number(column);
    if (!std::isfinite(value))
        throw Refusal{cells.line(), column + " is " + in_quotes(cells.text(column)) +
                                        ", where the program records finite means only."};
    return value;
}

// A standard deviation: 0 or more, and NaN only for a mean of fewer than two frames (a channel may be
// missing from some frames), where it says nothing. `worth`: the mean's effective frames where recorded,
// else the line's frames.
double spread(const LineCells& cells, const std::string& column, double worth) {
    const double value = cells.required_number(column);
    if (std::isnan(value) && worth < 2.0)
        return value;
    if (!std::isfinite(value) || value < 0.0)
        throw Refusal{cells.line(),
                      column + " is " + in_quotes(cells.text(column)) +
                          ", which is no standard deviation of a mean worth " +
                          (worth == std::floor(worth) ? std::to_string(static_cast<long long>(worth))
                                                      : format_shortest(worth)) +
                          " frames."};
    return value;
}

// How many independent frames a mean is worth: at least 1 where known (an empty cell: 0, not known).
double effective_frames(const LineCells& cells, const std::string& column) {
    const std::optional<double> value = cells.number(column);
    if (value && !(std::isfinite(*value) && *value >= 1.0))
        throw Refusal{cells.line(), column + " is " + in_quotes(cells.text(column)) +
                                        ", where a mean is worth 1 frame or more."};
    return value.value_or(0.0);
}

RecordEvent event_of(const LineCells& cells, const std::vector<int>& channels) {
    RecordEvent e;
    e.time = cells.text("time");
    e.event = cells.text("event");
    e.subject.machine = cells.text("machine");
    e.subject.specimen = cells.text("specimen");
    e.subject.operator_name = cells.text("operator");
    e.subject.probe_serial = cells.text("probe_serial");
    e.subject.probe_calibration_due = cells.text("probe_calibration_due");
    e.load = cells.text("load");
    if (const std::optional<long long> orientation = cells.integer("orientation_deg")) {
        if (std::find(std::begin(ORIENTATIONS_DEG), std::end(ORIENTATIONS_DEG), *orientation) ==
            std::end(ORIENTATIONS_DEG))
            throw Refusal{cells.line(), "orientation_deg is " + in_quotes(cells.text("orientation_deg")) +
                                            ", where the probe is turned by 0, 90, 180 or 270 degrees."};
        e.orientation_deg = static_cast<int>(*orientation);
    }
    e.frames = cells.integer("frames");
    if (e.frames && *e.frames < 0)
        throw Refusal{cells.line(), "frames is " + in_quotes(cells.text("frames")) + ", below 0 frames."};
    for (const int channel : channels) {
        const std::string prefix = "ch" + std::to_string(channel) + "_";
        if (!cells.text(prefix + "mean").empty() || !cells.text(prefix + "std").empty()) {
            const double worth = effective_frames(cells, prefix + "n_eff");
            const double mean = finite_number(cells, prefix + "mean");
            const double std_dev = spread(cells, prefix + "std",
                                          worth != 0.0 ? worth : static_cast<double>(e.frames.value_or(0)));
            e.channels[channel] = {mean, std_dev, worth};
        }
        if (cells.number(prefix + "zero"))
            e.zero[channel] = finite_number(cells, prefix + "zero");
    }
    e.plane_a = plane_of(cells, "A");
    e.plane_b = plane_of(cells, "B");
    if (const std::string& end = cells.text("probe_end"); end == "upright")
        e.probe_end = ProbeEnd::upright;
    else if (end == "inverted")
        e.probe_end = ProbeEnd::inverted;
    else if (!end.empty())
        throw Refusal{cells.line(), "probe_end is " + in_quotes(end) + ", neither upright nor inverted."};
    e.zero_mode = cells.text("zero_mode");

    AdjustmentCells& a = e.adjustment;
    a.adjuster = cells.text("adjuster");
    a.amount = cells.number("amount");
    a.toward_deg = cells.number("toward_deg");
    a.advice_concentricity_amount = cells.number("advice_concentricity_amount");
    a.advice_concentricity_toward_deg = cells.number("advice_concentricity_toward_deg");
    a.advice_angularity_amount = cells.number("advice_angularity_amount");
    a.advice_angularity_toward_deg = cells.number("advice_angularity_toward_deg");
    a.advice_basis = cells.text("advice_basis");
    e.plan = cells.text("plan");
    e.criterion = cells.text("criterion");
    return e;
}

// The event's kind: its cell without an argument; `argument` gets what follows "delete " or "reopened ".
enum class Kind {
    zero,
    clear_zero,
    capture,
    del,
    baseline,
    trial,
    after_move,
    advice,
    plan,
    criterion,
    reopened
};

std::optional<Kind> kind_of(const std::string& event, std::string& argument) {
    static const std::map<std::string, Kind, std::less<>> PLAIN = {
        {"zero", Kind::zero},          {"clear_zero", Kind::clear_zero},
        {"capture", Kind::capture},    {"baseline", Kind::baseline},
        {"trial", Kind::trial},        {"after_move", Kind::after_move},
        {"advice", Kind::advice},      {"plan", Kind::plan},
        {"criterion", Kind::criterion}};
    if (const auto plain = PLAIN.find(event); plain != PLAIN.end())
        return plain->second;
    const auto with_argument = [&](std::string_view word) {
        if (event.size() <= word.size() + 1 || !event.starts_with(word) || event[word.size()] != ' ')
            return false;
        argument = event.substr(word.size() + 1);
        return true;
    };
    if (with_argument("delete")) {
        const bool digits =
            argument.size() <= 9 && argument.front() != '0' &&
            std::all_of(argument.begin(), argument.end(), [](char c) { return c >= '0' && c <= '9'; });
        return digits ? std::optional(Kind::del) : std::nullopt;
    }
    if (with_argument(REOPENED_EVENT))
        return Kind::reopened;
    return std::nullopt;
}

bool same_zero(const ChannelMap& a, const ChannelMap& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto& x, const auto& y) {
        return x.first == y.first &&
               std::bit_cast<std::uint64_t>(x.second) == std::bit_cast<std::uint64_t>(y.second);
    });
}

// What the events before a line have made of the run, for telling whether the line's event can follow
// them as the program records events.
class RunOrder {
public:
    // Takes `recorded` in; throws a Refusal when its event can't follow the ones before.
    void follow(RecordedEvent& recorded) {
        const RecordEvent& e = recorded.event;
        std::string argument;
        const std::optional<Kind> kind = kind_of(e.event, argument);
        if (!kind)
            throw Refusal{recorded.line, "unknown event " + in_quotes(e.event) + "."};
        const auto out_of_order = [&](const std::string& why) {
            return Refusal{recorded.line, e.event + " out of order: " + why + "."};
        };
        const std::string no_baseline = "no baseline was captured before it";
        switch (*kind) {
        case Kind::zero:
            zero_ = e.zero;
            zero_line_ = recorded.line;
            break;
        case Kind::clear_zero:
            if (!zero_)
                throw out_of_order("no zero is in force");
            zero_.reset();
            break;
        case Kind::capture:
        case Kind::baseline:
        case Kind::after_move:
            if (const auto why = zero_difference(e.zero))
                throw out_of_order(*why);
            if (*kind == Kind::capture) {
                recorded.capture_number = ++captures_;
            } else if (*kind == Kind::baseline) {
                baseline_ = true;
                trial_line_ = 0;
            } else {
                if (!baseline_)
                    throw out_of_order(no_baseline);
                trial_line_ = 0;
            }
            break;
        case Kind::del: {
            const int number = std::stoi(argument);
            if (number > captures_)
                throw out_of_order("no capture " + argument + " was recorded before it");
            if (const auto deleted = deleted_on_.find(number); deleted != deleted_on_.end())
                throw out_of_order("capture " + argument + " was deleted on line " +
                                   std::to_string(deleted->second));
            deleted_on_[number] = recorded.line;
            recorded.capture_number = number;
            break;
        }
        case Kind::trial:
            if (!baseline_)
                throw out_of_order(no_baseline);
            if (trial_line_ != 0)
                throw out_of_order("the trial move on line " + std::to_string(trial_line_) +
                                   " was not captured after yet");
            trial_line_ = recorded.line;
            break;
        case Kind::advice:
            if (!baseline_)
                throw out_of_order(no_baseline);
            break;
        case Kind::reopened:
            // Also right after the header: a record of its header alone (its first event's line never
            // written) is reopened as a run with nothing in it.
            recorded.version = argument;
            break;
        case Kind::plan:
        case Kind::criterion:
            break;
        }
    }

private:
    // Why a capture's zero cells aren't the zero in force, if they aren't.
    [[nodiscard]] std::optional<std::string> zero_difference(const ChannelMap& capture_zero) const {
        if (!zero_ && !capture_zero.empty())
            return "it has a zero, but none is in force";
        if (zero_ && !same_zero(*zero_, capture_zero))
            return "its zero is not the zero recorded on line " + std::to_string(zero_line_);
        return std::nullopt;
    }

    std::optional<ChannelMap> zero_;
    int zero_line_ = 0;
    int captures_ = 0;
    std::map<int, int> deleted_on_; ///< capture number to the line that deleted it
    bool baseline_ = false;
    int trial_line_ = 0; ///< the trial move not yet captured after; 0 when none is
};

// The record's CSV lines one at a time, read as they come so that only the line at hand is held: a
// record of a million captures takes no more memory for its text than one of a single capture.
class RecordLines {
public:
    explicit RecordLines(RecordSource& source) : source_(source) {}

    // A UTF-8 byte-order mark at the file's start (a spreadsheet writes one) is no part of the header.
    void skip_byte_order_mark() {
        constexpr std::string_view MARK = "\xEF\xBB\xBF";
        while (buffer_.size() < MARK.size() && fill()) {
        }
        if (std::string_view(buffer_).starts_with(MARK))
            start_ = MARK.size();
    }

    // The next line (one CSV record, which may span lines of the file inside quotes), starting on file
    // line `line`; its offsets are into text(). Nothing at the end of the file. A line longer than
    // LONGEST_LINE is refused, torn or not, before more of it than the bound is held.
    [[nodiscard]] std::optional<CsvRecord> next(int line) {
        for (;;) {
            if (start_ < buffer_.size()) {
                CsvRecord record = read_csv_record(buffer_, start_);
                if (record.ended || !record.error.empty() || end_) {
                    if (record.end - record.begin > LONGEST_LINE)
                        throw too_long(line);
                    start_ = record.end;
                    return record;
                }
            } else if (end_) {
                return std::nullopt;
            }
            if (buffer_.size() - start_ > LONGEST_LINE)
                throw too_long(line);
            buffer_.erase(0, start_);
            offset_ += start_;
            start_ = 0;
            (void)fill();
        }
    }

    // The text the last line's offsets point into.
    [[nodiscard]] std::string_view text() const { return buffer_; }
    // The file offset of text()'s first byte.
    [[nodiscard]] std::size_t offset() const { return offset_; }

private:
    // No line the program writes comes near this: its cells are about 80 numbers of at most 24
    // characters (four per channel, 14 for the planes, 6 for the adjustment), the texts typed into the
    // dialogs' fields of 120 characters (8 of them, at most 4 bytes a character, twice over where quoted:
    // under 8 KiB together), the version, the plan's name, and the two class names and the criterion's
    // name as the configuration spells them (a few dozen bytes each in any configuration in use; the
    // configuration itself takes names up to 16 MiB, and one of more than some 15 KiB would give lines
    // past this bound). A longer line is no line of a run record, and a file that is one line without
    // end is not held whole to find that out.
    static constexpr std::size_t LONGEST_LINE = 64 * 1024;
    static constexpr std::size_t CHUNK = 64 * 1024;

    static Refusal too_long(int line) {
        return Refusal{line, "the line is longer than " + std::to_string(LONGEST_LINE) +
                                 " bytes, which no line of a run record is."};
    }

    // Reads a chunk more onto the buffer; false at the end of the file.
    bool fill() {
        if (end_)
            return false;
        const std::size_t had = buffer_.size();
        buffer_.resize(had + CHUNK);
        std::size_t got = 0;
        try {
            got = source_.read(buffer_.data() + had, CHUNK);
        } catch (...) {
            buffer_.resize(had);
            throw;
        }
        buffer_.resize(had + got);
        end_ = got == 0;
        return got != 0;
    }

    RecordSource& source_;
    std::string buffer_;     // the bytes from offset_ on that are read and not yet all taken
    std::size_t start_ = 0;  // where in buffer_ the next line starts
    std::size_t offset_ = 0; // the file offset of buffer_'s first byte
    bool end_ = false;
};

int line_ends_in(std::string_view text, const CsvRecord& record) {
    return static_cast<int>(std::count(text.begin() + static_cast<std::ptrdiff_t>(record.begin),
                                       text.begin() + static_cast<std::ptrdiff_t>(record.end), '\n'));
}

// Every line after the header, with its check followed, its event read and its order kept.
void take_lines(RecordLines& lines, const std::string& file, int line, std::string chain,
                const EventSink& take, RecordReading& reading) {
    const bool checked = !reading.lacks(CHECK_COLUMN);
    RunOrder order;
    while (const std::optional<CsvRecord> next = lines.next(line)) {
        const CsvRecord& record = *next;
        const std::string_view text = lines.text();
        if (!record.error.empty())
            throw Refusal{line, "not CSV: " + record.error + "."};
        if (!record.ended) {
            reading.torn_line = line;
            reading.notes.push_back(file + ", line " + std::to_string(line) +
                                    ": the last line is cut short (it has no line end) and is left out; "
                                    "the lines before it are used.");
            return;
        }
        if (!is_valid_utf8(text.substr(record.begin, record.end - record.begin)))
            throw Refusal{line, "not UTF-8 text."};
        if (record.fields.size() != reading.header.size())
            throw Refusal{line, std::to_string(record.fields.size()) + " cells where the header has " +
                                    std::to_string(reading.header.size()) + "."};
        if (checked && reading.chain_broken_line == 0) {
            const std::string expected =
                record_check(chain, text.substr(record.begin, record.last_separator - record.begin));
            if (expected != record.fields.back()) {
                reading.chain_broken_line = line;
                reading.notes.push_back(file + ", line " + std::to_string(line) +
                                        ": the check doesn't match: this line was changed, or lines before "
                                        "it were removed or added. The record can be read, not continued.");
            }
            chain = record.fields.back();
        }
        RecordedEvent recorded;
        recorded.line = line;
        recorded.event = event_of(LineCells(reading.header, record.fields, line), reading.channels);
        if (checked)
            recorded.check = record.fields.back();
        order.follow(recorded);
        reading.last_check = recorded.check;
        if (!take)
            reading.events.push_back(std::move(recorded));
        else if (std::optional<std::string> refusal = take(std::move(recorded)))
            throw TakerRefusal{std::move(*refusal)};
        line += line_ends_in(text, record);
        reading.whole_size = lines.offset() + record.end;
    }
}

RecordReading read_or_refuse(RecordSource& source, const std::string& file, const std::vector<int>& channels,
                             const EventSink& take) {
    RecordLines lines(source);
    lines.skip_byte_order_mark();
    const std::optional<CsvRecord> header = lines.next(1);
    if (!header)
        throw Refusal{1, "not a run record: the file is empty."};
    if (!header->error.empty())
        throw Refusal{1, "not a run record: its first line is not CSV (" + header->error + ")."};
    if (!header->ended)
        throw Refusal{1, "not a run record: the header is cut short (it has no line end)."};
    const std::string_view text = lines.text();
    if (!is_valid_utf8(text.substr(header->begin, header->end - header->begin)))
        throw Refusal{1, "not a run record: the header is not UTF-8 text."};
    RecordReading reading;
    take_header(header->fields, ascending(channels), reading);
    reading.whole_size = lines.offset() + header->end;
    const std::string chain = chain_start(text.substr(header->begin, header->last_separator - header->begin));
    take_lines(lines, file, 1 + line_ends_in(text, *header), chain, take, reading);
    return reading;
}

} // namespace

bool RecordReading::lacks(std::string_view column) const {
    return std::find(absent_columns.begin(), absent_columns.end(), column) != absent_columns.end();
}

RecordRead read_record_from(RecordSource& source, const std::string& file, const std::vector<int>& channels,
                            const EventSink& take) {
    try {
        return {read_or_refuse(source, file, channels, take), {}};
    } catch (const Refusal& refusal) {
        return {std::nullopt, file + ", line " + std::to_string(refusal.line) + ": " + refusal.reason};
    } catch (const TakerRefusal& refusal) {
        return {std::nullopt, refusal.message};
    } catch (const RecordSourceError& error) {
        return {std::nullopt, file + ": can't be read: " + error.what() + "."};
    }
}

RecordRead read_record_text(std::string_view text, const std::string& file,
                            const std::vector<int>& channels) {
    TextSource source(text);
    return read_record_from(source, file, channels);
}

RecordRead read_record(const std::filesystem::path& path, const std::vector<int>& channels) {
    return read_record(path, channels, {});
}

RecordRead read_record(const std::filesystem::path& path, const std::vector<int>& channels,
                       const EventSink& take) {
    const std::string file = path_text(path);
    RecordFileSource source(path);
    if (!source.refusal().empty())
        return {std::nullopt, file + ": can't be read: " + source.refusal() + "."};
    return read_record_from(source, file, channels, take);
}
