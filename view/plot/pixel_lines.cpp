#include "pixel_lines.h"

#include <cmath>
#include <utility>

namespace plot {
namespace {
// The whole-pixel span [floor(a), floor(b)] as a start and a length; empty for non-finite ends.
std::pair<qreal, qreal> pixel_span(qreal a, qreal b) {
    if (!std::isfinite(a) || !std::isfinite(b))
        return {0.0, 0.0};
    if (b < a)
        std::swap(a, b);
    const qreal first = std::floor(a);
    return {first, std::floor(b) - first + 1.0};
}
} // namespace

void fill_vertical_line(QPainter& painter, qreal x, qreal y0, qreal y1, const QColor& color) {
    const auto [top, rows] = pixel_span(y0, y1);
    if (rows > 0.0 && std::isfinite(x))
        painter.fillRect(QRectF(std::floor(x), top, 1.0, rows), color);
}

void fill_horizontal_line(QPainter& painter, qreal y, qreal x0, qreal x1, const QColor& color) {
    const auto [left, columns] = pixel_span(x0, x1);
    if (columns > 0.0 && std::isfinite(y))
        painter.fillRect(QRectF(left, std::floor(y), columns, 1.0), color);
}

} // namespace plot
