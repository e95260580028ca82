/*
 * Turns a control file's text into a ControlPlan. parse_control_text cuts the text into lines and
 * hands each to parse_line, which takes the directive and then its values from the front of one
 * shrinking view, so the order of the next_token calls is the line format. Helpers report a
 * problem by throwing ControlFileError without a position, and parse_control_text adds the line
 * number. The first bad line ends the parse and no partial plan is returned.
 */
#include "control_plan.h"

#include "probe_model.h"

#include <charconv>
#include <climits>
#include <cmath>

namespace {
// Must stay in the order of EntryPoint, because entry_point_named casts the index found here to
// the enum. A surplus name wouldn't compile, but a missing one would leave an empty last element
// that matches an empty name.
constexpr std::array<std::string_view, ENTRY_POINT_COUNT> ENTRY_POINT_NAMES = {
    "GSV86actExt",
    "GSV86startTX",
    "GSV86stopTX",
    "GSV86setFrequency",
    "GSV86getDataRateRange",
    "GSV86getFrequency",
    "GSV86setModeAfilterAuto",
    "GSV86clearDeviceBuf",
    "GSV86clearDLLbuffer",
    "GSV86read",
    "GSV86readMultiple",
    "GSV86release",
    "GSV86getLastErrorText",
};

// '\r' counts as blank so that lines ending in CRLF parse like those ending in LF.
bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

// Splits off the next blank-separated token of `rest`.
std::string_view next_token(std::string_view& rest) {
    // At the end of the line the token comes back empty; callers use that to detect a missing
    // value or the end of a list. The blank after a token stays in `rest`, which is why parse_text
    // skips leading blanks itself.
    std::size_t begin = 0;
    while (begin < rest.size() && is_blank(rest[begin]))
        ++begin;
    std::size_t end = begin;
    while (end < rest.size() && !is_blank(rest[end]))
        ++end;
    const std::string_view token = rest.substr(begin, end - begin);
    rest.remove_prefix(end);
    return token;
}

double parse_double(std::string_view token, const char* what) {
    double value = 0.0;
    // from_chars ignores the locale, so the decimal separator is always a point. It also accepts
    // "nan" and "inf", so a directive that can't use them has to check for itself.
    const auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), value);
    // The whole token must be consumed: "1.5x" stops at the x and is refused.
    if (token.empty() || ec != std::errc() || end != token.data() + token.size())
        throw ControlFileError(std::string(what) + " '" + std::string(token) + "' is not a number");
    return value;
}

// Whole numbers only: "3.0" is refused because parsing stops at the point.
long long parse_integer(std::string_view token, const char* what) {
    long long value = 0;
    const auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), value);
    if (token.empty() || ec != std::errc() || end != token.data() + token.size())
        throw ControlFileError(std::string(what) + " '" + std::string(token) + "' is not an integer");
    return value;
}

// Reads through long long first, so a number too big for int gets its own message instead of being
// narrowed silently.
int parse_int(std::string_view token, const char* what) {
    const long long value = parse_integer(token, what);
    if (value < INT_MIN || value > INT_MAX)
        throw ControlFileError(std::string(what) + " '" + std::string(token) + "' is out of int range");
    return static_cast<int>(value);
}

// Returns -1 for anything but a hex digit; both cases are accepted.
int hex_digit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The error text of a fail line: the rest of the line after one run of blanks, taken literally, or
// raw bytes written as "hex:" and pairs of hex digits.
std::string parse_text(std::string_view rest) {
    while (!rest.empty() && is_blank(rest.front()))
        rest.remove_prefix(1);
    // Only the '\r' of a CRLF ending is dropped here; trailing spaces belong to a literal text.
    while (!rest.empty() && rest.back() == '\r')
        rest.remove_suffix(1);
    if (!rest.starts_with("hex:"))
        return std::string(rest);
    rest.remove_prefix(4);
    // Blanks are trimmed only at the end of hex text; one after "hex:" or between pairs is an
    // error.
    while (!rest.empty() && is_blank(rest.back()))
        rest.remove_suffix(1);
    if (rest.size() % 2 != 0)
        throw ControlFileError("hex text needs pairs of hex digits");
    std::string bytes;
    for (std::size_t i = 0; i < rest.size(); i += 2) {
        const int hi = hex_digit(rest[i]);
        const int lo = hex_digit(rest[i + 1]);
        if (hi < 0 || lo < 0)
            throw ControlFileError("hex text needs pairs of hex digits");
        // For example "4F" gives 4 * 16 + 15 = 79. Any byte value can be written this way,
        // including zero.
        bytes.push_back(static_cast<char>(hi * 16 + lo));
    }
    return bytes;
}

// "adjust concentricity AMOUNT toward DEG" (mm) or "adjust angularity AMOUNT toward DEG" (degrees):
// one move, added to the adjuster's earlier lines.
void parse_adjust(std::string_view& rest, ControlPlan& plan) {
    const std::string_view adjuster = next_token(rest);
    std::optional<load_train::Vector>* sum = nullptr;
    if (adjuster == "concentricity")
        sum = &plan.concentricity_mm;
    else if (adjuster == "angularity")
        sum = &plan.angularity_deg;
    else
        throw ControlFileError("unknown adjuster '" + std::string(adjuster) +
                               "' (concentricity or angularity)");
    const double amount = parse_double(next_token(rest), "amount");
    if (next_token(rest) != "toward")
        throw ControlFileError("adjust needs 'toward' and a direction after the amount");
    const double toward_deg = parse_double(next_token(rest), "direction");
    // A NaN or infinity would stay in the sum through all later moves, so it is refused before it
    // is added.
    if (!std::isfinite(amount) || !std::isfinite(toward_deg))
        throw ControlFileError("adjust needs a finite amount and direction");
    const load_train::Vector move = load_train::toward(amount, toward_deg);
    // Moves add as vectors, not as amounts: 0.3 toward 0 and then 0.4 toward 90 give about {0.3,
    // 0.4}, a shift of 0.5. The first move starts from zero.
    const load_train::Vector before = sum->value_or(load_train::Vector{});
    *sum = load_train::Vector{before.x + move.x, before.y + move.y};
}

// Repeated directives differ: `fail` and `read` append in file order, `adjust` adds up, and for
// the others the last line wins.
void parse_line(std::string_view line, ControlPlan& plan) {
    std::string_view rest = line;
    const std::string_view directive = next_token(rest);
    // '#' starts a comment only as the line's first non-blank character; later in a line it is
    // ordinary text.
    if (directive.empty() || directive.front() == '#')
        return;
    if (directive == "fail") {
        Fault fault;
        const std::string_view name = next_token(rest);
        const auto entry = entry_point_named(name);
        if (!entry)
            throw ControlFileError("unknown entry point '" + std::string(name) + "'");
        fault.entry_point = *entry;
        fault.from_call = parse_integer(next_token(rest), "call number");
        if (fault.from_call < 1)
            throw ControlFileError("call numbers start at 1");
        // Read as a double because GSV86getFrequency returns one; fault_problem then holds the
        // other entry points to int values.
        fault.result = parse_double(next_token(rest), "result");
        fault.text = parse_text(rest);
        if (const std::string problem = fault_problem(fault); !problem.empty())
            throw ControlFileError(problem);
        plan.faults.push_back(std::move(fault));
    } else if (directive == "read") {
        ScriptedRead read;
        read.result = parse_int(next_token(rest), "result");
        read.valsread = parse_int(next_token(rest), "valsread");
        // Takes values until the line ends, possibly none; valsread is stored as written and not
        // compared with their number.
        for (std::string_view token = next_token(rest); !token.empty(); token = next_token(rest))
            read.values.push_back(parse_double(token, "value"));
        plan.reads.push_back(std::move(read));
    } else if (directive == "range") {
        const double highest = parse_double(next_token(rest), "highest rate");
        const double lowest = parse_double(next_token(rest), "lowest rate");
        plan.range = std::array<double, 2>{highest, lowest};
    } else if (directive == "frame") {
        Frame frame{};
        // A line with too few values fails here on an empty token; one with too many fails at the
        // check after the last directive.
        for (double& v : frame)
            v = parse_double(next_token(rest), "frame value");
        plan.frame = frame;
    } else if (directive == "orientation") {
        const int degrees = parse_int(next_token(rest), "orientation");
        if (!probe_model::is_orientation(degrees))
            throw ControlFileError("orientation " + std::to_string(degrees) + " is not 0, 90, 180 or 270");
        plan.orientation_deg = degrees;
    } else if (directive == "invert") {
        const std::string_view state = next_token(rest);
        if (state != "on" && state != "off")
            throw ControlFileError("invert '" + std::string(state) + "' is not on or off");
        plan.inverted = state == "on";
    } else if (directive == "load") {
        const double axial = parse_double(next_token(rest), "load");
        // Tests isinf rather than !isfinite because NaN is a valid value here.
        if (std::isinf(axial))
            throw ControlFileError("load must be finite, or nan for the load program");
        plan.load = axial;
    } else if (directive == "adjust") {
        parse_adjust(rest, plan);
    } else {
        throw ControlFileError("unknown directive '" + std::string(directive) + "'");
    }
    // `fail` is exempt because its text runs to the end of the line and parse_text leaves `rest`
    // as it was.
    if (directive != "fail" && !next_token(rest).empty())
        throw ControlFileError("too many values");
}
} // namespace

std::optional<EntryPoint> entry_point_named(std::string_view name) {
    // The match is exact, including case.
    for (std::size_t i = 0; i < ENTRY_POINT_NAMES.size(); ++i)
        if (ENTRY_POINT_NAMES[i] == name)
            return static_cast<EntryPoint>(i);
    return std::nullopt;
}

std::string fault_problem(const Fault& fault) {
    if (fault.from_call < 1)
        return "call numbers start at 1";
    // The only entry point returning a double, so any result is allowed, even a fraction or NaN.
    if (fault.entry_point == EntryPoint::GSV86getFrequency)
        return {};
    // -1 passes; 2.5, NaN and 3e9 don't. Converting a double outside int's range to int would be
    // undefined behaviour.
    if (!std::isfinite(fault.result) || fault.result != std::trunc(fault.result) || fault.result < INT_MIN ||
        fault.result > INT_MAX)
        return "the result of an int entry point must be a whole number in int range";
    return {};
}

ControlPlan parse_control_text(std::string_view text) {
    ControlPlan plan;
    std::size_t line_number = 0;
    while (!text.empty()) {
        // Blank and comment lines count too, so the number in a message matches what an editor
        // shows.
        ++line_number;
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        // The last line may lack its '\n'. Then `end` is npos and end + 1 would wrap to 0,
        // removing nothing and looping forever, so the whole rest is removed instead.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        try {
            parse_line(line, plan);
        } catch (const ControlFileError& e) {
            throw ControlFileError("line " + std::to_string(line_number) + ": " + e.what());
        }
    }
    return plan;
}
