#pragma once
// Axis-parallel one-pixel lines, filled instead of stroked.

#include <QColor>
#include <QPainter>

namespace plot {

/// The pixels that a one-pixel, non-antialiased cosmetic line from (x, y0) to (x, y1) covers, filled as
/// one rectangle: column floor(x), rows floor(y0) through floor(y1). The raster engine strokes such a
/// line pixel by pixel, at many times the cost of the filled rectangle. Device coordinates (the
/// painter's transform may only shift by whole pixels).
void fill_vertical_line(QPainter& painter, qreal x, qreal y0, qreal y1, const QColor& color);

/// The same for a line from (x0, y) to (x1, y).
void fill_horizontal_line(QPainter& painter, qreal y, qreal x0, qreal x1, const QColor& color);

} // namespace plot
