#pragma once
// The machine's bending as every part of the report lists it: one row per upright pair (per load,
// plane and pair of opposite orientations) and per inverted height, in that order, each with its
// uncertainty and the captures it came from. The CSV, the workbook, the PDF's tables and its figures
// all read these rows.

#include "run_report.h"

#include <optional>
#include <string>
#include <vector>

struct BendingRow {
    std::string load;
    std::string plane; ///< "A", "B" upright; "upper", "lower" for an inverted height
    std::string pair;  ///< "0/180", "90/270", "0/180 inverted"
    bool inverted = false;
    /// Empty when both captures are there; else what is missing, and the figures are NaN.
    std::string missing;
    int first_capture = 0;  ///< 0 when missing
    int second_capture = 0; ///< 0 when missing
    double axial_mean = 0.0;
    BendingVector machine; ///< in the upright probe's gauge coordinates at 0°
    std::string machine_class;
    BendingVector specimen; ///< the probe's own bending (of the plane that stood there, inverted)
    std::optional<MachineUncertainty> uncertainty;

    [[nodiscard]] bool complete() const { return missing.empty(); }
};

/// The upright separations, then the inverted heights, each with the uncertainty at its index.
[[nodiscard]] std::vector<BendingRow> bending_rows(const RunReport& report);
