#pragma once
// A measuring section's figures from channel values: its four gauges looked up in the section map,
// decomposed, and judged. Used by the live display and by a capture alike.

#include "axial_bending.h"
#include "channel_stats.h"
#include "classify_alignment.h"
#include "settings.h"

#include <array>
#include <stdexcept>
#include <string>

/// A section ("A", "B") or gauge key ("e0" ... "e270") missing from the section map, or a gauge
/// channel without a value; the message names the key and is what the operator sees.
class SectionMapError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// The four gauge values of a section ("A", "B") from channel values, in the order e0, e90, e180, e270.
/// Throws SectionMapError naming what is missing.
[[nodiscard]] std::array<double, 4> section_gauges(const SectionMap& section_map, const std::string& section,
                                                   const ChannelMap& vals);

/// axial_bending of the section's gauges "e0", "e90", "e180", "e270", in that order.
/// Throws SectionMapError naming what is missing.
[[nodiscard]] BendingResult section_result(const SectionMap& section_map, const std::string& section,
                                           const ChannelMap& vals);

/// Class name and colour of a section, judged on the measure its axial strain calls for.
[[nodiscard]] ClassVerdict judge_section(const BendingResult& result, const Settings& settings);
