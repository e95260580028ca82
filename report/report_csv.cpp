#include "report_csv.h"

#include "number_format.h"
#include "record_lines.h"

#include <iterator>
#include <string>
#include <string_view>
#include <utility>

namespace {
constexpr char SEPARATOR = ',';
constexpr std::string_view LINE_END = "\r\n";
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

// Cells joined by separators; an empty cell is nothing between two separators.
class Line {
public:
    void text(std::string_view value) { next() += csv_field(value); }
    void number(double value) { next() += format_shortest(value); }
    void empty() { next(); }
    [[nodiscard]] std::string finish() && {
        text_ += LINE_END;
        return std::move(text_);
    }

private:
    std::string& next() {
        if (!first_)
            text_ += SEPARATOR;
        first_ = false;
        return text_;
    }
    std::string text_;
    bool first_ = true;
};
} // namespace

std::string report_csv_header() {
    Line line;
    for (const std::string_view column : COLUMNS)
        line.text(column);
    return std::move(line).finish();
}

std::string report_csv_line(const Separation& separation) {
    Line line;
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
