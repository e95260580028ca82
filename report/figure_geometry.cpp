/*
 * Turns bending rows into plot points, and plot points into page coordinates. figure_series()
 * filters and groups the rows first; bending_figure() and polar_figure() then each take those
 * series, choose round axes through round_axis() and place every point, so both figures show the
 * same points in the same order of series. A limit that isn't finite counts as 0 throughout.
 */
#include "figure_geometry.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {
// The name is also the key by which figure_series() groups rows, so two rows that must not share a
// series need different names. The pair "0/180" goes unnamed: "Plane A", but "Plane A, 90/270".
std::string series_name(const BendingRow& row) {
    if (row.inverted)
        return row.plane + " height, inverted";
    std::string name = "Plane " + row.plane;
    if (row.pair != "0/180")
        name += ", " + row.pair;
    return name;
}

bool finite(const BendingRow& row) {
    return std::isfinite(row.axial_mean) && std::isfinite(row.machine.percent) &&
           std::isfinite(row.machine.x) && std::isfinite(row.machine.y);
}

// With 0 the error bar shrinks to the point itself, and no NaN reaches the axis range.
double expanded_of(const BendingRow& row) {
    if (!row.uncertainty || !std::isfinite(row.uncertainty->expanded_vector_percent))
        return 0.0;
    return row.uncertainty->expanded_vector_percent;
}
} // namespace

std::vector<FigureSeries> figure_series(const std::vector<BendingRow>& rows) {
    std::vector<FigureSeries> series;
    for (const BendingRow& row : rows) {
        if (!row.complete() || !finite(row))
            continue;
        const std::string name = series_name(row);
        auto found =
            std::find_if(series.begin(), series.end(), [&](const FigureSeries& s) { return s.name == name; });
        if (found == series.end()) {
            series.push_back({name, {}});
            // push_back() may move the elements, so the iterator is taken anew.
            found = series.end() - 1;
        }
        // The floor keeps the division finite at zero load. The magnitude is used so that
        // compression doesn't turn the vector round: x = 10 at an axial mean of -500 gives 2 %,
        // not -2 %.
        const double axial = std::max(std::fabs(row.axial_mean), 1e-6);
        found->points.push_back({row.load, row.axial_mean, row.machine.percent, expanded_of(row),
                                 100.0 * row.machine.x / axial, 100.0 * row.machine.y / axial});
    }
    return series;
}

FigureAxis round_axis(double low, double high, int max_steps) {
    low = std::min(low, 0.0);
    // An empty or unbounded range becomes one unit long, so the logarithm below has a positive
    // argument and the callers can divide by max - min.
    if (!std::isfinite(low) || !std::isfinite(high) || high <= low)
        high = low + 1.0;
    const double span = high - low;
    const double magnitude = std::pow(10.0, std::floor(std::log10(span / 4.0)));
    double step = magnitude;
    // Tries growing steps until few enough cover the span. For 0 to 5.25 with at most 5 steps the
    // magnitude is 1: a step of 1 gives 5.25 steps, too many, a step of 2 gives 2.6, and the axis
    // ends at 6.
    for (const double factor : {1.0, 2.0, 5.0, 10.0}) {
        step = factor * magnitude;
        if (span / step <= max_steps)
            break;
    }
    const double min = std::floor(low / step) * step;
    double max = std::ceil(high / step) * step;
    if (max <= min)
        max = min + step;
    return {min, max, step};
}

FigureAxis axial_axis(const std::vector<FigureSeries>& series) {
    double low = 0.0;
    double high = 0.0;
    for (const FigureSeries& s : series) {
        for (const FigurePoint& p : s.points) {
            low = std::min(low, p.axial);
            high = std::max(high, p.axial);
        }
    }
    return round_axis(low, high);
}

FigureAxis polar_rings(const std::vector<FigureSeries>& series, double limit_percent) {
    double largest = std::isfinite(limit_percent) ? limit_percent : 0.0;
    for (const FigureSeries& s : series) {
        for (const FigurePoint& p : s.points)
            largest = std::max(largest, std::hypot(p.x_percent, p.y_percent));
    }
    return round_axis(0.0, largest * 1.05, 5);
}

double BendingFigureLayout::x_of(double axial_strain) const {
    return frame.left + (axial_strain - axial.min) / (axial.max - axial.min) * frame.width;
}

// Page y grows downwards, so percent.max lands on the frame's top and percent.min on its bottom
// edge. On an axis from 0 to 6 in a frame with top 100 and height 200, 3 % lands at 200.
double BendingFigureLayout::y_of(double percent_bending) const {
    return frame.top + frame.height -
           (percent_bending - percent.min) / (percent.max - percent.min) * frame.height;
}

BendingFigureLayout bending_figure(const std::vector<FigureSeries>& series, double limit_percent,
                                   const FigureFrame& frame) {
    double percent_high = std::isfinite(limit_percent) ? limit_percent : 0.0;
    double percent_low = 0.0;
    for (const FigureSeries& s : series) {
        for (const FigurePoint& p : s.points) {
            percent_high = std::max(percent_high, p.percent + p.expanded);
            percent_low = std::min(percent_low, p.percent);
        }
    }
    // The frame and both axes must be set before the first x_of() or y_of(), which read them.
    BendingFigureLayout layout;
    layout.frame = frame;
    layout.axial = axial_axis(series);
    // Headroom above the limit, so that its line stands apart from the frame.
    layout.percent = round_axis(percent_low, percent_high * 1.05);
    for (const FigureSeries& s : series) {
        std::vector<BendingMark> marks;
        for (const FigurePoint& p : s.points)
            marks.push_back({layout.x_of(p.axial), layout.y_of(p.percent),
                             layout.y_of(p.percent + p.expanded),
                             layout.y_of(std::max(0.0, p.percent - p.expanded))});
        layout.series.push_back(std::move(marks));
    }
    layout.limit_y = layout.y_of(std::isfinite(limit_percent) ? limit_percent : 0.0);
    return layout;
}

PolarFigureLayout polar_figure(const std::vector<FigureSeries>& series, double limit_percent,
                               const FigureFrame& frame) {
    PolarFigureLayout layout;
    layout.radius = polar_rings(series, limit_percent);
    const double side = std::min(frame.width, frame.height);
    layout.center_x = frame.left + frame.width / 2.0;
    layout.center_y = frame.top + frame.height / 2.0;
    // The outer ring touches the shorter side of the frame: a side of 300 and a ring at 6 % give
    // 25 units per percent, so a limit of 5 % has a radius of 125.
    layout.scale = side / 2.0 / layout.radius.max;
    layout.limit_radius = (std::isfinite(limit_percent) ? limit_percent : 0.0) * layout.scale;
    for (const FigureSeries& s : series) {
        std::vector<PolarMark> marks;
        for (const FigurePoint& p : s.points)
            marks.push_back(
                {layout.center_x + p.x_percent * layout.scale, layout.center_y - p.y_percent * layout.scale});
        layout.series.push_back(std::move(marks));
    }
    return layout;
}
