#include "report_csv.h"

#include "csv_line.h"
#include "number_format.h"

#include <iterator>
#include <string>
#include <string_view>
#include <utility>

namespace {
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
                                        "specimen_percent"};
// The cells after load, plane and pair.
constexpr std::size_t FIGURE_CELLS = std::size(COLUMNS) - 3;

} // namespace

std::string report_csv_header() {
    CsvLine line;
    for (const std::string_view column : COLUMNS)
        line.text(column);
    return std::move(line).finish();
}

std::string report_csv_line(const Separation& separation) {
    CsvLine line;
    line.text(separation.load);
    line.text(separation.plane);
    line.text(pair_name(separation.pair));
    if (!separation.missing.empty()) {
        for (std::size_t i = 0; i < FIGURE_CELLS; ++i)
            line.empty();
        return std::move(line).finish();
    }
    line.number(separation.axial_mean);
    line.number(separation.machine.mag);
    line.number(separation.machine.phi_deg);
    line.number(separation.machine.percent);
    line.text(separation.machine_class);
    line.number(separation.specimen.mag);
    line.number(separation.specimen.phi_deg);
    line.number(separation.specimen.percent);
    return std::move(line).finish();
}

std::string report_csv_text(const RunReport& report) {
    std::string text = report_csv_header();
    for (const Separation& separation : report.separations)
        text += report_csv_line(separation);
    return text;
}
