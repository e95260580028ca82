#pragma once
// The report's two figures as geometry, apart from any page or sheet: which points they show (from the
// machine-bending rows) and where each point, error bar, limit line and circle lands in a frame given
// in page coordinates (y down). The PDF draws from it; the workbook's charts plot the same points.
//
// (a) Percent bending against the mean axial strain, one series per plane and pair (per height for
//     the inverted rows), each point with its expanded uncertainty (k = 2) as a bar, and the
//     criterion's limit as a horizontal line.
// (b) The machine's bending vectors on a polar plot, in percent of each row's axial strain (x along
//     the 0°-180° gauges, y along the 90°-270° gauges), with the criterion's limit as a circle.

#include "bending_rows.h"

#include <cstddef>
#include <string>
#include <vector>

struct FigurePoint {
    std::string load;
    double axial = 0.0;     ///< the row's mean axial strain
    double percent = 0.0;   ///< the machine's percent bending (vector magnitude)
    double expanded = 0.0;  ///< its expanded uncertainty U (k = 2); 0 when not known
    double x_percent = 0.0; ///< the machine vector's x as percent of the axial strain
    double y_percent = 0.0;
};

struct FigureSeries {
    std::string name; ///< "Plane A", "Plane B, 90/270", "upper height, inverted" ...
    std::vector<FigurePoint> points;
};

/// The complete rows with finite figures, one series per plane and pair in the order first met.
[[nodiscard]] std::vector<FigureSeries> figure_series(const std::vector<BendingRow>& rows);

struct FigureFrame {
    double left = 0.0;
    double top = 0.0;
    double width = 0.0;
    double height = 0.0;
};

/// An axis from `min` to `max` with a tick every `step`, all round numbers.
struct FigureAxis {
    double min = 0.0;
    double max = 1.0;
    double step = 1.0;
};

/// From 0 (or below, for a negative `low`) to a round number at or above `high`, in steps of 1, 2 or 5
/// times a power of ten, as few as give at most `max_steps`.
[[nodiscard]] FigureAxis round_axis(double low, double high, int max_steps = 10);

/// Figure (a)'s x axis: from 0 to a round number at or above the largest axial strain.
[[nodiscard]] FigureAxis axial_axis(const std::vector<FigureSeries>& series);

/// Figure (b)'s outer ring, percent: a round number at or above the largest vector and the limit.
[[nodiscard]] FigureAxis polar_rings(const std::vector<FigureSeries>& series, double limit_percent);

struct BendingMark {
    double x = 0.0;
    double y = 0.0;          ///< the point
    double bar_top = 0.0;    ///< percent + U
    double bar_bottom = 0.0; ///< percent - U, not below 0 (a magnitude is never negative)
};

struct BendingFigureLayout {
    FigureAxis axial;                             ///< x: mean axial strain
    FigureAxis percent;                           ///< y: percent bending
    std::vector<std::vector<BendingMark>> series; ///< in figure_series' order
    double limit_y = 0.0;                         ///< the criterion's limit
    [[nodiscard]] double x_of(double axial_strain) const;
    [[nodiscard]] double y_of(double percent_bending) const;
    FigureFrame frame;
};

/// Figure (a) in `frame`: axes from 0 to round numbers holding every point with its bar and the limit.
[[nodiscard]] BendingFigureLayout bending_figure(const std::vector<FigureSeries>& series,
                                                 double limit_percent, const FigureFrame& frame);

struct PolarMark {
    double x = 0.0;
    double y = 0.0;
};

struct PolarFigureLayout {
    double center_x = 0.0;
    double center_y = 0.0;
    double scale = 1.0;        ///< page units per percent
    FigureAxis radius;         ///< the rings, in percent
    double limit_radius = 0.0; ///< the criterion's circle, page units
    std::vector<std::vector<PolarMark>> series;
};

/// Figure (b), a square as large as `frame` holds, centred in it: the outer ring a round number at or
/// above the largest vector and the limit.
[[nodiscard]] PolarFigureLayout polar_figure(const std::vector<FigureSeries>& series, double limit_percent,
                                             const FigureFrame& frame);
