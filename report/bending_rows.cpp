/*
 * Joins the report's upright and inverted separations into one list of rows, pairing each with its
 * uncertainty by position. bending_rows() walks the two lists in turn, and row_of() fills a row
 * for both.
 */
#include "bending_rows.h"

#include <cstddef>
#include <utility>

namespace {
// A template because Separation and HeightSeparation are distinct types with the same names for
// the fields read here. The initialiser is positional, so its order must follow BendingRow's
// fields.
template <class Separated>
BendingRow row_of(const Separated& s, std::string plane, std::string pair, bool inverted,
                  const std::vector<MachineUncertainty>& uncertainties, std::size_t index) {
    BendingRow row{s.load,    std::move(plane), std::move(pair),  inverted,
                   s.missing, s.first_capture,  s.second_capture, s.axial_mean,
                   s.machine, s.machine_class,  s.specimen,       std::nullopt};
    // Where the uncertainty list is the shorter, the later rows keep nullopt.
    if (index < uncertainties.size())
        row.uncertainty = uncertainties[index];
    return row;
}
} // namespace

std::vector<BendingRow> bending_rows(const RunReport& report) {
    std::vector<BendingRow> rows;
    rows.reserve(report.separations.size() + report.inverted_separations.size());
    for (std::size_t i = 0; i < report.separations.size(); ++i) {
        const Separation& s = report.separations[i];
        rows.push_back(row_of(s, s.plane, pair_name(s.pair), false, report.separation_uncertainties, i));
    }
    for (std::size_t i = 0; i < report.inverted_separations.size(); ++i) {
        const HeightSeparation& s = report.inverted_separations[i];
        rows.push_back(
            row_of(s, height_name(s.height), inverted_pair_name(), true, report.inverted_uncertainties, i));
    }
    return rows;
}
