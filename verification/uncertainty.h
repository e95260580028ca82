#pragma once
// The uncertainty of a verification run's figures, after the GUM's first-order propagation.
//
// A capture's channel means scatter: each channel's mean has the standard uncertainty s / sqrt(n_eff),
// s the standard deviation of its frames and n_eff the independent frames they are worth. Frames at a
// high data rate are not independent (the amplifier's filter and the machine's slow wander tie each
// frame to the last), so n_eff comes from the lag-1 autocorrelation r of the frames: n (1 - r) / (1 + r)
// for r above 0 (see effective_count). Channels are taken as independent of each other; a load that
// wanders moves all four gauges of a plane alike, which leaves the bending (a difference of opposite
// gauges) untouched and changes the axial strain, the percent's divisor, by a part in thousands.
// The zero's own scatter is not counted: it shifts every capture under that zero alike and cancels from
// the machine bending, a difference of two captures, when both were taken under one zero (zeroing
// again between them adds the zero's scatter, which is left out).
//
// Repeated captures at one load and position show what the scatter within a capture does not: the
// probe seated again, the load set again. Their spread of each figure (axial strain, bending x and y),
// as far as it exceeds what their own scatter explains (the one-way analysis of variance's
// between-capture component, never below 0), is added to the variance of every capture of that load
// and position: each remains one observation of it.
//
// The separations are linear in the captures' figures (half differences, turned or mirrored), so
// their covariance follows exactly; the percents follow to first order, valid while a bending is large
// against its uncertainty. At a bending of exactly 0 the vector's length has no slope; there its
// uncertainty is taken as the root of the two components' variances summed, the length's RMS when
// nothing is bent.

#include "capture.h"
#include "inverted_separation.h"
#include "separation.h"
#include "settings.h"

#include <array>
#include <map>
#include <vector>

/// The coverage factor of every expanded uncertainty.
inline constexpr double COVERAGE_FACTOR = 2.0;

/// One plane's figures from one capture with the covariance of their estimates.
struct PlaneEstimate {
    double axial = 0.0;
    double x = 0.0; ///< bending along the 0°-180° gauges
    double y = 0.0; ///< bending along the 90°-270° gauges
    /// Covariance of (axial, x, y), strain units squared.
    std::array<std::array<double, 3>, 3> covariance{};
};

/// Standard uncertainties of a plane's figures, as a capture's row shows them; NaN when unknown (a
/// capture of one frame, a channel without a known effective count).
struct PlaneUncertainty {
    double axial = 0.0;
    double x = 0.0;
    double y = 0.0;
    double mag = 0.0;
    double percent = 0.0;
};

[[nodiscard]] PlaneUncertainty plane_uncertainty(const PlaneEstimate& estimate);

struct CaptureEstimate {
    int number = 0;
    PlaneEstimate a;
    PlaneEstimate b;
};

/// A capture's planes with the uncertainty from its channels' scatter alone. Throws SectionMapError
/// when a plane can't be formed.
[[nodiscard]] CaptureEstimate scatter_estimate(const Capture& capture, const Settings& settings);

/// Every capture by its number: the scatter, and the spread of repeated captures at its load and
/// position added. Throws SectionMapError when a plane can't be formed.
[[nodiscard]] std::map<int, CaptureEstimate> capture_estimates(const std::vector<Capture>& captures,
                                                               const Settings& settings);

/// A machine bending's percent by both measures with their uncertainties. NaN throughout for a
/// separation that lacks a capture or names one without an estimate.
struct MachineUncertainty {
    double vector_percent = 0.0;          ///< vector magnitude, percent of |axial|
    double gauge_percent = 0.0;           ///< largest gauge deviation max(|x|, |y|), percent of |axial|
    double u_vector_percent = 0.0;        ///< standard uncertainty
    double u_gauge_percent = 0.0;         ///< standard uncertainty
    double expanded_vector_percent = 0.0; ///< U = k u, k = COVERAGE_FACTOR
    double expanded_gauge_percent = 0.0;  ///< U = k u
};

/// Of an upright separation (0/180, or 90/270 turned back into the gauge coordinates at 0°).
[[nodiscard]] MachineUncertainty machine_uncertainty(const Separation& separation,
                                                     const std::map<int, CaptureEstimate>& estimates);

/// Of a height from the inverted 0/180 pair.
[[nodiscard]] MachineUncertainty machine_uncertainty(const HeightSeparation& separation,
                                                     const std::map<int, CaptureEstimate>& estimates);

/// Of a height's mean over both poses.
[[nodiscard]] MachineUncertainty machine_uncertainty(const HeightBending& bending,
                                                     const std::map<int, CaptureEstimate>& estimates);
