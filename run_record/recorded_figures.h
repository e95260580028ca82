#pragma once
// Whether a capture's line holds figures its own means give. The record writes each plane's axial
// strain, bending and percent bending beside the channel means they were worked out from; a line whose
// figures don't follow from its means (one changed, the other not, its checks made to match) is no line
// the program wrote, and a report made from it would show figures its captures never had.

#include "record_lines.h"
#include "settings.h"

#include <optional>
#include <string>

/// Why the plane figures on `event`'s line don't follow from its channel means by the program's own
/// arithmetic (section_gauges, axial_bending), naming the first cell that is off and what the means
/// give; nothing when they do, and for a line without figures. Throws SectionMapError when a plane's
/// gauges aren't all among the means.
[[nodiscard]] std::optional<std::string> figures_disagreement(const RecordEvent& event,
                                                              const SectionMap& section_map);
