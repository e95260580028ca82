#pragma once
// Machine and probe bending from captures with the probe upright and turned end over end ("inverted").
//
// The machine's coordinates are the upright probe's gauge coordinates at 0°: x toward its 0° gauge, y
// toward its 90° gauge. The upper and lower heights are where planes A and B stand when the probe is
// upright. The frame bends the probe by F_upper at the upper height and by F_lower at the lower one,
// fixed to the machine; the probe's own bending is P_A and P_B, fixed to the probe. A gauge reads the
// axial strain plus the component of the bending vector along its direction, so the gauges of a plane
// see, in their own coordinates, the frame's vector at their height as that pose turns it, plus P.
//
// Turned by 180° in the grips, the frame's vectors read with their sign changed. Inverting turns the
// probe by 180° about the line through its 0° and 180° gauges: plane A goes to the lower height and B
// to the upper, the 0° gauge keeps its side, the 90° and 270° gauges swap sides, so a machine vector
// (x, y) reads (x, -y) in the inverted probe's coordinates (M = diag(1, -1), its own inverse). The
// probe's own bending goes with the probe and reads as before. So the planes see:
//
//   upright   0°:  A:  F_upper + P_A       B:  F_lower + P_B
//   upright 180°:  A: -F_upper + P_A       B: -F_lower + P_B
//   inverted  0°:  A:  M F_lower + P_A     B:  M F_upper + P_B
//   inverted 180°: A: -M F_lower + P_A     B: -M F_upper + P_B
//
// With r0 and r180 a plane's bending vectors in the inverted 0/180 pair, (r0 - r180) / 2 is M times
// the frame's bending at the height the plane stood at, and (r0 + r180) / 2 the plane's own bending:
//
//   F_upper = M (rB0 - rB180) / 2      F_lower = M (rA0 - rA180) / 2
//
// in the machine's coordinates, so an exact frame gives the same vector as the upright pair's plane A
// (upper) and plane B (lower). The two poses judge each height through the other plane's gauges:
// their mean per height averages out what belongs to a plane rather than to the height (as planes A
// and B reading the same bending a little differently), and their difference shows its size. Only
// 0/180 pairs are separated here.

#include "capture.h"
#include "separation.h"
#include "settings.h"

#include <string>
#include <vector>

/// Where along the machine's load axis: where plane A (upper) or B (lower) stands with the probe upright.
enum class Height { upper, lower };

/// "upper" or "lower", as the report's `plane` column says it.
[[nodiscard]] std::string height_name(Height height);

/// "0/180 inverted", as the report's `pair` column says it.
[[nodiscard]] std::string inverted_pair_name();

/// The plane that stands at `height` with the probe inverted: "B" at the upper height, "A" at the lower.
[[nodiscard]] std::string plane_inverted_at(Height height);

/// The frame's bending at one height from the inverted 0/180 pair of one load, and the own bending of
/// the plane that stood there.
struct HeightSeparation {
    std::string load;
    Height height = Height::upper;
    std::string plane; ///< the plane at that height when inverted: "B" upper, "A" lower
    /// Empty when both captures are there; else what is missing ("no inverted 180° capture"); then the
    /// figures below are NaN and the class empty.
    std::string missing;
    int first_capture = 0;     ///< number of the inverted capture at 0°; 0 when missing
    int second_capture = 0;    ///< number of the inverted capture at 180°; 0 when missing
    double axial_mean = 0.0;   ///< mean axial strain of the two captures' plane
    BendingVector machine;     ///< in the machine's coordinates (the upright probe's gauges at 0°)
    std::string machine_class; ///< judged as the live display judges, on the pair's mean axial strain
    BendingVector specimen;    ///< the plane's own bending, in its gauge coordinates
};

/// Per load with an inverted capture (in the order loads were first captured), the upper then the
/// lower height, each from the latest inverted capture at 0° and at 180°.
[[nodiscard]] std::vector<HeightSeparation> separate_inverted(const std::vector<Capture>& captures,
                                                              const Settings& settings);

/// The frame's bending at one height of one load from both poses, and their mean.
struct HeightBending {
    std::string load;
    Height height = Height::upper;
    /// Empty when all four captures are there; else what is missing ("no 180° and no inverted 0°
    /// capture"); then the mean is NaN and its class empty, and a pose whose pair lacks a capture NaN.
    std::string missing;
    int upright_first = 0;       ///< upright capture at 0° of the plane at this height (A upper, B lower)
    int upright_second = 0;      ///< upright at 180°
    int inverted_first = 0;      ///< inverted at 0° (plane B upper, A lower)
    int inverted_second = 0;     ///< inverted at 180°
    double upright_axial = 0.0;  ///< mean axial strain of the upright pair's plane
    double inverted_axial = 0.0; ///< of the inverted pair's plane
    double axial_mean = 0.0;     ///< mean of both
    BendingVector upright;       ///< percent of upright_axial
    BendingVector inverted;      ///< percent of inverted_axial
    BendingVector mean;          ///< (upright + inverted) / 2, percent of axial_mean
    std::string mean_class;      ///< the mean judged on axial_mean
};

/// Per load with an inverted capture (in the order loads were first captured), upper then lower.
[[nodiscard]] std::vector<HeightBending> bending_per_height(const std::vector<Capture>& captures,
                                                            const Settings& settings);
