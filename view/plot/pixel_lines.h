#pragma once
// Axis-parallel one-pixel lines, filled instead of stroked.

#include <QColor>
#include <QPainter>

namespace plot {

/// The pixels that a one-pixel, non-antialiased cosmetic line from (x, y0) to (x, y1) covers, filled as
/// one rectangle: column floor(x), rows floor(y0) through floor(y1). The raster engine strokes such a
/// line pixel by pixel, at many times the cost of the filled rectangle. Coordinates are the painter's.
/// Where its transform only shifts by whole pixels they are the device's, and the line is one device
/// pixel wide. Under a display's scale the line is the one logical pixel scaled onto the device, filled
/// without blending but as wide as the scale makes it: one or two device pixels at 150 %.
void fill_vertical_line(QPainter& painter, qreal x, qreal y0, qreal y1, const QColor& color);

/// The same for a line from (x0, y) to (x1, y).
void fill_horizontal_line(QPainter& painter, qreal y, qreal x0, qreal x1, const QColor& color);

} // namespace plot
