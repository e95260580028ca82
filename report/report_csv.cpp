/*
 * Forms the report's table as text, one CsvLine per row. Each report_csv_line overload writes the
 * three cells that identify the row, then hands the line on: to empty_row when the separation has
 * something missing, otherwise to finish_row. Both must fill the row to the header's width, so
 * COLUMNS, the two cell counts and the order of calls in finish_row have to change together.
 * report_csv_text joins the rows and finds each one's uncertainty by its position in a parallel
 * vector.
 */
#include "report_csv.h"

#include "csv_line.h"
#include "number_format.h"

#include <cstddef>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {
// The order here is the order in which the row functions append their cells; nothing checks one
// against the other.
constexpr std::string_view COLUMNS[] = {"load",
                                        "plane",
                                        "pair",
                                        "axial_mean",
                                        "machine_mag",
                                        "machine_phi_deg",
                                        "machine_percent",
                                        "machine_class",
                                        "specimen_mag",
                                        "specimen_phi_deg",
                                        "specimen_percent",
                                        "machine_percent_expanded_u",
                                        "machine_gauge_percent",
                                        "machine_gauge_percent_expanded_u"};
// The cells after load, plane and pair.
constexpr std::size_t FIGURE_CELLS = std::size(COLUMNS) - 3;
// The part of FIGURE_CELLS that comes from MachineUncertainty: 14 columns less 3 leaves 11, of
// which finish_row writes 8 itself and these 3 last.
constexpr std::size_t UNCERTAINTY_CELLS = 3;

/// The figures of a complete row, after load, plane and pair.
std::string finish_row(CsvLine line, double axial_mean, const BendingVector& machine,
                       const std::string& machine_class, const BendingVector& specimen,
                       const MachineUncertainty* uncertainty) {
    line.number(axial_mean);
    line.number(machine.mag);
    line.number(machine.phi_deg);
    line.number(machine.percent);
    line.text(machine_class);
    line.number(specimen.mag);
    line.number(specimen.phi_deg);
    line.number(specimen.percent);
    // machine_gauge_percent is a bending figure, but it is held in MachineUncertainty, so it goes
    // empty along with the two expanded uncertainties.
    if (uncertainty == nullptr) {
        for (std::size_t i = 0; i < UNCERTAINTY_CELLS; ++i)
            line.empty();
    } else {
        line.number(uncertainty->expanded_vector_percent);
        line.number(uncertainty->gauge_percent);
        line.number(uncertainty->expanded_gauge_percent);
    }
    return std::move(line).finish();
}

std::string empty_row(CsvLine line) {
    for (std::size_t i = 0; i < FIGURE_CELLS; ++i)
        line.empty();
    return std::move(line).finish();
}

// The uncertainty at the same index as `row`, which must be an element of `rows` itself, since the
// index comes from its address; a copy would give a meaningless one. A shorter uncertainty list is
// allowed: with 2 entries, the row at index 2 gets nullptr and so empty uncertainty cells.
template <typename T>
const MachineUncertainty* at(const std::vector<MachineUncertainty>& uncertainties, const std::vector<T>& rows,
                             const T& row) {
    const auto index = static_cast<std::size_t>(&row - rows.data());
    return index < uncertainties.size() ? &uncertainties[index] : nullptr;
}

} // namespace

std::string report_csv_header() {
    CsvLine line;
    for (const std::string_view column : COLUMNS)
        line.text(column);
    return std::move(line).finish();
}

std::string report_csv_line(const Separation& separation, const MachineUncertainty* uncertainty) {
    CsvLine line;
    line.text(separation.load);
    line.text(separation.plane);
    line.text(pair_name(separation.pair));
    // Tested before any figure is read, so an uncertainty passed for an incomplete separation is
    // ignored.
    if (!separation.missing.empty())
        return empty_row(std::move(line));
    return finish_row(std::move(line), separation.axial_mean, separation.machine, separation.machine_class,
                      separation.specimen, uncertainty);
}

std::string report_csv_line(const HeightSeparation& separation, const MachineUncertainty* uncertainty) {
    CsvLine line;
    line.text(separation.load);
    // The height takes the plane column, so both kinds of row share one header.
    line.text(height_name(separation.height));
    line.text(inverted_pair_name());
    if (!separation.missing.empty())
        return empty_row(std::move(line));
    return finish_row(std::move(line), separation.axial_mean, separation.machine, separation.machine_class,
                      separation.specimen, uncertainty);
}

// The loops bind by reference because at() needs the vector's own elements.
std::string report_csv_text(const RunReport& report) {
    std::string text = report_csv_header();
    for (const Separation& separation : report.separations)
        text +=
            report_csv_line(separation, at(report.separation_uncertainties, report.separations, separation));
    for (const HeightSeparation& separation : report.inverted_separations)
        text += report_csv_line(separation,
                                at(report.inverted_uncertainties, report.inverted_separations, separation));
    return text;
}
