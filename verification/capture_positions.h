#pragma once
// Where a capture was taken (which end of the probe up, how far turned) and a run's captures sorted by
// load and position, as the separations, the run plan and the uncertainty all need them.

#include "capture.h"

#include <compare>
#include <map>
#include <string>
#include <vector>

/// The probe's position in the grips for a capture.
struct Position {
    ProbeEnd end = ProbeEnd::upright;
    int orientation_deg = 0; ///< 0, 90, 180 or 270, from the 0° gauge toward the 90° gauge
    auto operator<=>(const Position&) const = default;
};

[[nodiscard]] Position position_of(const CaptureLabel& label);

/// "0°", "180°" upright; "inverted 0°", "inverted 180°" inverted.
[[nodiscard]] std::string position_name(Position position);

/// The position turned a further 180° in the grips, the same end up.
[[nodiscard]] Position opposite(Position position);

/// One load's captures by position, each list in the order taken.
struct LoadCaptures {
    std::string load;
    std::map<Position, std::vector<const Capture*>> by_position;

    /// The latest capture (highest number) at `position`; null when there is none.
    [[nodiscard]] const Capture* latest(Position position) const;
};

/// Loads in the order first captured, told apart by their exact text. Points into `captures`, which
/// must outlive the result.
[[nodiscard]] std::vector<LoadCaptures> captures_by_load(const std::vector<Capture>& captures);

/// "no 180° capture", "no 0° and no 180° capture", "no 0°, no 90° and no 180° capture"; empty for no name.
[[nodiscard]] std::string no_capture_text(const std::vector<std::string>& position_names);
