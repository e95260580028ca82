/*
 * Reads a section's four gauge strains out of a map of channel values and turns them into a
 * bending result, which can then be given a class. section_result builds on section_gauges, so a
 * failed lookup throws before any figure is computed.
 */
#include "section_results.h"

#include <array>

std::array<double, 4> section_gauges(const SectionMap& section_map, const std::string& section,
                                     const ChannelMap& vals) {
    const auto found = section_map.find(section);
    if (found == section_map.end())
        throw SectionMapError("Section '" + section + "' is missing from the section map");
    std::array<double, 4> strains{};
    // This order is also the order of the returned array and of the arguments section_result hands
    // to axial_bending, so the two must change together.
    const std::array<const char*, 4> gauges{"e0", "e90", "e180", "e270"};
    for (std::size_t i = 0; i < gauges.size(); ++i) {
        const auto gauge = found->second.find(gauges[i]);
        if (gauge == found->second.end())
            throw SectionMapError(std::string("Gauge key '") + gauges[i] + "' is missing from section '" +
                                  section + "' of the section map");
        // A channel without a value throws rather than leaving the array's initial 0.0, which
        // would pass for a real strain.
        const auto value = vals.find(gauge->second);
        if (value == vals.end())
            throw SectionMapError("No value for channel " + std::to_string(gauge->second) + " (gauge '" +
                                  gauges[i] + "' of section '" + section + "')");
        strains[i] = value->second;
    }
    return strains;
}

BendingResult section_result(const SectionMap& section_map, const std::string& section,
                             const ChannelMap& vals) {
    const std::array<double, 4> strains = section_gauges(section_map, section, vals);
    return axial_bending(strains[0], strains[1], strains[2], strains[3]);
}

// Uses the same measure and tables as judge_bending, so equal figures get the same class in both.
ClassVerdict judge_section(const BendingResult& result, const Settings& settings) {
    const double value = alignment_measure(result.eps_ax, result.eps_b_mag, result.percent_bending);
    return classify_alignment(value, result.eps_ax, settings.ALIGNMENT_CLASSES_AXIAL_SMALL,
                              settings.ALIGNMENT_CLASSES_AXIAL_BIG, settings.ALIGNMENT_OUT_OF_CLASS);
}
