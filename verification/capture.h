#pragma once
// One captured reading of a verification run: the zeroed channel means over the capture time, and
// each plane's figures and class computed from them.

#include "axial_bending.h"
#include "bending_measures.h"
#include "channel_stats.h"
#include "settings.h"

#include <map>
#include <optional>
#include <string>

/// A plane's figures from the captured means, with the class they are judged as.
struct PlaneFigures {
    BendingResult result;
    std::string class_name;
    BendingMeasures measures; ///< both bending measures, from the same four gauge means
};

/// Who and what a run is about, as typed in the verification dialog.
struct RunSubject {
    std::string machine;
    std::string specimen;
    std::string operator_name;
    std::string probe_serial{};          ///< the alignment probe's serial number
    std::string probe_calibration_due{}; ///< the probe's calibration due date, as typed
};

/// Which end of the probe is up. Upright, plane A is the upper plane; inverted, the probe is turned end
/// over end about the line through its 0° and 180° gauges, so plane A is the lower plane, the 0° gauge
/// keeps its side and the 90° and 270° gauges swap sides.
enum class ProbeEnd { upright, inverted };

/// What the operator labels a capture with.
struct CaptureLabel {
    std::string load;                 ///< free text, as "10 kN", without leading or trailing white space
    int orientation_deg = 0;          ///< how far the probe is turned in the grips: 0, 90, 180 or 270
    ProbeEnd end = ProbeEnd::upright; ///< which end of the probe is up
};

struct Capture {
    int number = 0;   ///< 1, 2, 3 ... in the order taken; kept when earlier captures are deleted
    std::string time; ///< local time, ISO 8601 with seconds
    CaptureLabel label;
    long long frames = 0;                   ///< frames averaged
    std::map<int, ChannelAverage> channels; ///< zeroed mean and standard deviation per channel
    ChannelMap zero;                        ///< the zero in force (empty: none)
    PlaneFigures a;
    PlaneFigures b;
};

/// Why these zeroed frames can't become a capture, as the operator reads it, or nothing when they can:
/// no complete frame arrived, or a channel's mean is not finite. The same rule as a zero's.
[[nodiscard]] std::optional<std::string> capture_refusal(const FrameAverager& zeroed);

/// The capture of frames already zeroed, that capture_refusal accepts. Throws SectionMapError when
/// plane A or B can't be formed.
[[nodiscard]] Capture make_capture(const FrameAverager& zeroed, const ChannelMap& zero,
                                   const Settings& settings);
