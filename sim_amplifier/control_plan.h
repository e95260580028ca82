#pragma once
// What a test asks of the simulated library: faults of entry points, scripted reads, a data rate
// range, a constant frame, the probe's orientation and end, a held load and the alignment fixture's
// adjusters; and the control file's line format that carries them into a process.

#include "probe_signal.h"

#include <array>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

/// The amplifier library's entry points, in the order of its table.
enum class EntryPoint {
    GSV86actExt,
    GSV86startTX,
    GSV86stopTX,
    GSV86setFrequency,
    GSV86getDataRateRange,
    GSV86getFrequency,
    GSV86setModeAfilterAuto,
    GSV86clearDeviceBuf,
    GSV86clearDLLbuffer,
    GSV86read,
    GSV86readMultiple,
    GSV86release,
    GSV86getLastErrorText,
};
inline constexpr std::size_t ENTRY_POINT_COUNT = 13;

[[nodiscard]] std::optional<EntryPoint> entry_point_named(std::string_view name);

/// An entry point that returns `result` from its `from_call`-th call on (1-based), setting the port's
/// last error text to the raw bytes of `text`.
struct Fault {
    EntryPoint entry_point = EntryPoint::GSV86actExt;
    long long from_call = 1;
    double result = -1.0;
    std::string text;
};

/// One scripted answer of GSV86readMultiple.
struct ScriptedRead {
    int result = 0;
    int valsread = 0;
    std::vector<double> values;
};

/// Everything one control file asks for.
struct ControlPlan {
    std::vector<Fault> faults;
    std::vector<ScriptedRead> reads;
    std::optional<std::array<double, 2>> range; ///< highest, lowest, Hz
    std::optional<Frame> frame;
    std::optional<int> orientation_deg; ///< 0, 90, 180 or 270
    std::optional<bool> inverted; ///< the probe turned end over end (`invert on`) or upright (`invert off`)
    std::optional<double> load;   ///< a held axial strain; NaN for the load program
    /// The sums of the `adjust` lines of each adjuster: its moves since the machine was found.
    std::optional<load_train::Vector> concentricity_mm;
    std::optional<load_train::Vector> angularity_deg;
};

/// A control file line that can't be understood; the message names the line.
class ControlFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// Checks a fault's result against its entry point: the int entry points need a whole number in
/// int range. Returns the problem, or an empty text.
[[nodiscard]] std::string fault_problem(const Fault& fault);

/// Parses a control file's text. Throws ControlFileError "line {n}: {problem}".
[[nodiscard]] ControlPlan parse_control_text(std::string_view text);
