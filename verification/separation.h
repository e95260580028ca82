#pragma once
// Machine and probe bending told apart from upright captures at opposite orientations, and the class of
// a bending as the live display judges it. The report (run_report.h), the inverted separation, the
// uncertainty and the acceptance verdict all build on these records.

#include "bending_measures.h"
#include "capture.h"
#include "settings.h"

#include <string>
#include <vector>

/// Which two opposite orientations a separation uses.
enum class OrientationPair { deg_0_180, deg_90_270 };

/// "0/180" or "90/270".
[[nodiscard]] std::string pair_name(OrientationPair pair);

/// A bending vector given as magnitude, direction and share of the axial strain.
struct BendingVector {
    double x = 0.0;
    double y = 0.0;
    double mag = 0.0;
    double phi_deg = 0.0; ///< from +x toward +y, -180..180
    double percent = 0.0; ///< of the pair's mean axial strain, |.| floored at 1e-6
};

/// Machine (load frame) and probe (specimen) bending of one plane at one load, from the latest capture
/// at each orientation of a pair. The frame's bending turns with the frame, the probe's with the probe:
/// with r1 and r2 the bending vectors at the pair's two orientations, the machine bending is
/// (r1 - r2) / 2 and the probe's own is (r1 + r2) / 2. Vectors are in the probe's gauge coordinates at
/// 0°; a 90/270 pair's machine bending is turned back by 90° into the same coordinates, so both pairs
/// show one machine vector.
struct Separation {
    std::string load;
    std::string plane; ///< "A" or "B"
    OrientationPair pair = OrientationPair::deg_0_180;
    /// Empty when both captures are there; else what is missing, as the report says it
    /// ("no 180° capture", "no 0° and no 180° capture"); then the figures below are NaN and the
    /// class empty.
    std::string missing;
    int first_capture = 0;   ///< number of the capture at 0° (or 90°); 0 when missing
    int second_capture = 0;  ///< number of the capture at 180° (or 270°); 0 when missing
    double axial_mean = 0.0; ///< mean axial strain of the two captures
    BendingVector machine;
    std::string machine_class; ///< judged as the live display judges, on the pair's mean axial strain
    BendingVector specimen;
};

/// Per load (in the order loads were first captured), plane A then B: the 0/180 row, and a 90/270 row
/// where the load has a 90° or 270° capture; of the captures with the probe upright. Loads are told
/// apart by their exact text.
[[nodiscard]] std::vector<Separation> separate(const std::vector<Capture>& captures,
                                               const Settings& settings);

/// A class with where it stands (classify_alignment's verdict) and what it was judged on.
struct ClassJudgement {
    std::string class_name;
    int rank = 0; ///< 0 for the first row; the table's size for out of class
    bool out_of_class = false;
    bool percent_table = false; ///< judged on the percent bending (axial strain 1000 or more)
    double measure = 0.0;       ///< the bending magnitude or percent bending judged
    double eps_ax = 0.0;        ///< the axial strain that chose the table
};

/// The class of a bending magnitude and percent at an axial strain, as the live display judges it,
/// with its rank.
[[nodiscard]] ClassJudgement judge_bending(double eps_ax, double mag, double percent,
                                           const Settings& settings);
