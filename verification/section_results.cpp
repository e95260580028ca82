#include "section_results.h"

#include "run_report.h"

#include <array>

BendingResult section_result(const SectionMap& section_map, const std::string& section,
                             const ChannelMap& vals) {
    const std::array<double, 4> strains = section_gauges(section_map, section, vals);
    return axial_bending(strains[0], strains[1], strains[2], strains[3]);
}

ClassVerdict judge_section(const BendingResult& result, const Settings& settings) {
    const double value = alignment_measure(result.eps_ax, result.eps_b_mag, result.percent_bending);
    return classify_alignment(value, result.eps_ax, settings.ALIGNMENT_CLASSES_AXIAL_SMALL,
                              settings.ALIGNMENT_CLASSES_AXIAL_BIG, settings.ALIGNMENT_OUT_OF_CLASS);
}
