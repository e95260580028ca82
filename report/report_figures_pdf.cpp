/*
 * Paints the two figures of machine bending, one against axial strain and one polar, straight onto
 * a QPainter. Each draw function measures the font, cuts a frame out of `area` that leaves margins
 * for numbers, titles and legend, has the layout function place the marks in that frame, and then
 * paints from back to front: grid, axes, limit, points, legend. Lengths are multiples of the
 * font's line spacing, so a figure keeps its proportions at another font size or device
 * resolution. A series' index alone picks its colour and marker, which ties the points to the
 * legend.
 */
#include "report_figures_pdf.h"

#include "figure_forms.h"
#include "number_format.h"

#include <QFontMetricsF>
#include <QPainterPath>
#include <QPen>

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace {
// Series colours and marker shapes, told apart in grey too.
const QColor COLORS[] = {QColor(0x1f, 0x4e, 0x99), QColor(0xc2, 0x5b, 0x00), QColor(0x2a, 0x8a, 0x3a),
                         QColor(0x7b, 0x2d, 0x8e), QColor(0x99, 0x1f, 0x1f), QColor(0x3a, 0x6e, 0x6e)};
const QColor LIMIT_COLOR(0xc0, 0x00, 0x00);
const QColor AXIS_COLOR(0x40, 0x40, 0x40);
const QColor GRID_COLOR(0xd8, 0xd8, 0xd8);

// Colours repeat after six series and shapes after three, so series 6 has the colour and shape of
// series 0 and differs from it only by being open.
QColor color_of(std::size_t series) {
    return COLORS[series % std::size(COLORS)];
}

// Filled for the first two series, open and larger for those after (the inverted heights), so that a
// point where two series agree shows both.
void marker(QPainter& painter, QPointF at, std::size_t series, double size) {
    const bool open = series >= 2;
    if (open)
        size *= 1.8;
    // The pen is taken from the enlarged size, so both kinds get a similar outline: a size of 10
    // gives 2.5 when filled, and 18 * 0.12 = 2.16 when open.
    painter.setPen(QPen(color_of(series), size * (open ? 0.12 : 0.25)));
    painter.setBrush(open ? QBrush(Qt::NoBrush) : QBrush(color_of(series)));
    switch (series % 3) {
    case 0:
        painter.drawEllipse(at, size / 2, size / 2);
        break;
    case 1:
        painter.drawRect(QRectF(at.x() - size / 2, at.y() - size / 2, size, size));
        break;
    default: {
        QPainterPath path;
        path.moveTo(at.x(), at.y() - size * 0.6);
        path.lineTo(at.x() + size * 0.55, at.y() + size * 0.45);
        path.lineTo(at.x() - size * 0.55, at.y() + size * 0.45);
        // Triangles start at series 2 and so are always open; without closing the path the base
        // would not be drawn.
        path.closeSubpath();
        painter.drawPath(path);
    }
    }
}

QString tick_text(double value) {
    // Ticks are reached by adding steps, so the one at zero can come out as a tiny remainder such
    // as 2.8e-17; it is printed as 0.
    return QString::fromStdString(format_g6(std::fabs(value) < 1e-12 ? 0.0 : value));
}

// The series' names with their markers, one row below `top`, from `left`.
void legend(QPainter& painter, const std::vector<FigureSeries>& series, double left, double top, double right,
            double line, bool with_limit) {
    double x = left;
    double y = top + line;
    // Measured for the painter's device, since widths for the screen would not match a PDF's
    // resolution.
    const QFontMetricsF metrics(painter.font(), painter.device());
    const auto advance = [&](double w) {
        // Wraps to the next row when an entry of width `w` does not fit. An entry wider than a
        // whole row stays where it is if it is already at the left, as wrapping would only leave
        // an empty row.
        if (x + w > right && x > left) {
            x = left;
            y += line;
        }
    };
    for (std::size_t s = 0; s < series.size(); ++s) {
        const QString name = QString::fromStdString(series[s].name);
        const double w = line * 1.5 + metrics.horizontalAdvance(name) + line;
        advance(w);
        // `y` is the text's baseline, so the marker is raised by 0.3 of a line to sit level with
        // the letters.
        marker(painter, QPointF(x + line * 0.5, y - line * 0.3), s, line * 0.5);
        // marker() leaves the series' colour in the pen, which would tint the name.
        painter.setPen(Qt::black);
        painter.drawText(QPointF(x + line * 1.3, y), name);
        x += w;
    }
    if (with_limit) {
        const QString name = QStringLiteral("criterion's limit");
        advance(line * 2.2 + metrics.horizontalAdvance(name));
        painter.setPen(QPen(LIMIT_COLOR, line * 0.08, Qt::DashLine));
        painter.drawLine(QPointF(x, y - line * 0.3), QPointF(x + line * 1.6, y - line * 0.3));
        painter.setPen(Qt::black);
        painter.drawText(QPointF(x + line * 2.0, y), name);
    }
}
} // namespace

void draw_bending_figure(QPainter& painter, const QRectF& area, const std::vector<FigureSeries>& series,
                         double limit_percent, const QFont& font, const QString& x_title) {
    painter.save();
    painter.setFont(font);
    const QFontMetricsF metrics(font, painter.device());
    const double line = metrics.lineSpacing();
    const double left = area.left() + metrics.horizontalAdvance(QStringLiteral("00.00")) + line * 2.0;
    // Below the frame come the tick numbers at 1 line, the axis title at 2.1 and the legend's rows
    // at 3.4 and 4.4, so two legend rows fit in the 4.5.
    const double bottom_room = line * 4.5;
    const FigureFrame frame{left, area.top() + line, area.right() - left - line,
                            area.height() - line - bottom_room};
    const BendingFigureLayout layout = bending_figure(series, limit_percent, frame);

    // Grid, ticks and their numbers.
    painter.setPen(QPen(GRID_COLOR, line * 0.04));
    // The small tolerance keeps the last tick when the added steps overshoot the maximum by
    // rounding, as 0.1 + 0.1 + 0.1 gives slightly more than 0.3. The step must be positive for the
    // loop to end.
    for (double v = layout.percent.min; v <= layout.percent.max + layout.percent.step * 1e-9;
         v += layout.percent.step) {
        const double y = layout.y_of(v);
        painter.setPen(QPen(GRID_COLOR, line * 0.04));
        painter.drawLine(QPointF(frame.left, y), QPointF(frame.left + frame.width, y));
        painter.setPen(AXIS_COLOR);
        const QString text = tick_text(v);
        painter.drawText(
            QPointF(frame.left - line * 0.3 - metrics.horizontalAdvance(text), y + metrics.ascent() * 0.35),
            text);
    }
    for (double v = layout.axial.min; v <= layout.axial.max + layout.axial.step * 1e-9;
         v += layout.axial.step) {
        const double x = layout.x_of(v);
        painter.setPen(QPen(GRID_COLOR, line * 0.04));
        painter.drawLine(QPointF(x, frame.top), QPointF(x, frame.top + frame.height));
        painter.setPen(AXIS_COLOR);
        const QString text = tick_text(v);
        painter.drawText(QPointF(x - metrics.horizontalAdvance(text) / 2, frame.top + frame.height + line),
                         text);
    }
    painter.setPen(QPen(AXIS_COLOR, line * 0.06));
    // A brush left set by the caller would fill the frame and hide the grid.
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(frame.left, frame.top, frame.width, frame.height));
    painter.setPen(Qt::black);
    painter.drawText(QPointF(frame.left + frame.width / 2 - metrics.horizontalAdvance(x_title) / 2,
                             frame.top + frame.height + line * 2.1),
                     x_title);
    // The turn applies to this title only; what follows needs the unrotated coordinates again.
    painter.save();
    painter.translate(area.left() + line * 0.9, frame.top + frame.height / 2);
    painter.rotate(-90);
    const QString y_title = QStringLiteral("Machine bending (%)");
    painter.drawText(QPointF(-metrics.horizontalAdvance(y_title) / 2, 0), y_title);
    painter.restore();

    // The limit, then each point with its bar.
    painter.setPen(QPen(LIMIT_COLOR, line * 0.08, Qt::DashLine));
    painter.drawLine(QPointF(frame.left, layout.limit_y), QPointF(frame.left + frame.width, layout.limit_y));
    const double cap = line * 0.25;
    // The legend numbers `series` while this loop numbers the layout's, so both must be in the
    // same order.
    for (std::size_t s = 0; s < layout.series.size(); ++s) {
        for (const BendingMark& m : layout.series[s]) {
            // Set anew for each point, because marker() changes the pen. The marker comes last and
            // lies over its bar.
            painter.setPen(QPen(color_of(s), line * 0.07));
            painter.drawLine(QPointF(m.x, m.bar_top), QPointF(m.x, m.bar_bottom));
            painter.drawLine(QPointF(m.x - cap, m.bar_top), QPointF(m.x + cap, m.bar_top));
            painter.drawLine(QPointF(m.x - cap, m.bar_bottom), QPointF(m.x + cap, m.bar_bottom));
            marker(painter, QPointF(m.x, m.y), s, line * 0.5);
        }
    }
    legend(painter, series, frame.left, frame.top + frame.height + line * 2.4, frame.left + frame.width, line,
           true);
    painter.restore();
}

void draw_polar_figure(QPainter& painter, const QRectF& area, const std::vector<FigureSeries>& series,
                       double limit_percent, const QFont& font) {
    painter.save();
    painter.setFont(font);
    const QFontMetricsF metrics(font, painter.device());
    const double line = metrics.lineSpacing();
    // The frame ends 4.5 lines above the area's bottom and the legend's first row is 2.5 below the
    // frame, so a third row lands just on the edge.
    const double legend_room = line * 3.0;
    const FigureFrame frame{area.left() + line * 2, area.top() + line * 1.5, area.width() - line * 4,
                            area.height() - line * 3 - legend_room};
    const PolarFigureLayout layout = polar_figure(series, limit_percent, frame);
    const QPointF center(layout.center_x, layout.center_y);

    // Rings with their percents, and the axes toward the gauges.
    for (double r = layout.radius.step; r <= layout.radius.max + layout.radius.step * 1e-9;
         r += layout.radius.step) {
        const double radius = r * layout.scale;
        painter.setPen(QPen(GRID_COLOR, line * 0.04));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(center, radius, radius);
        painter.setPen(AXIS_COLOR);
        // 0.7071 is the cosine of 45 degrees: the number sits on its ring halfway between the 0°
        // and 90° axes, clear of both lines. Minus is upward, as y grows down the page.
        painter.drawText(center + QPointF(radius * 0.7071 + line * 0.1, -radius * 0.7071 - line * 0.1),
                         tick_text(r) + QStringLiteral(" %"));
    }
    const double outer = layout.radius.max * layout.scale;
    painter.setPen(QPen(AXIS_COLOR, line * 0.05));
    painter.drawLine(center - QPointF(outer, 0), center + QPointF(outer, 0));
    painter.drawLine(center - QPointF(0, outer), center + QPointF(0, outer));
    // Angles run counterclockwise from the right, with 90° at the top; the marks from
    // polar_figure() have to follow the same direction.
    const QString labels[] = {QStringLiteral("0\u00B0"), QStringLiteral("90\u00B0"),
                              QStringLiteral("180\u00B0"), QStringLiteral("270\u00B0")};
    painter.drawText(center + QPointF(outer + line * 0.2, metrics.ascent() * 0.35), labels[0]);
    painter.drawText(center + QPointF(-metrics.horizontalAdvance(labels[1]) / 2, -outer - line * 0.3),
                     labels[1]);
    painter.drawText(
        center + QPointF(-outer - line * 0.2 - metrics.horizontalAdvance(labels[2]), metrics.ascent() * 0.35),
        labels[2]);
    painter.drawText(center + QPointF(-metrics.horizontalAdvance(labels[3]) / 2, outer + line), labels[3]);

    painter.setPen(QPen(LIMIT_COLOR, line * 0.08, Qt::DashLine));
    painter.setBrush(Qt::NoBrush);
    // The limit is the same at every angle, hence a circle; points outside it exceed the limit.
    painter.drawEllipse(center, layout.limit_radius, layout.limit_radius);
    for (std::size_t s = 0; s < layout.series.size(); ++s) {
        for (const PolarMark& m : layout.series[s]) {
            painter.setPen(QPen(color_of(s), line * 0.05));
            // The spoke shows the point's direction from the centre, and is drawn first so that
            // the marker covers its end.
            painter.drawLine(center, QPointF(m.x, m.y));
            marker(painter, QPointF(m.x, m.y), s, line * 0.5);
        }
    }
    legend(painter, series, area.left() + line, frame.top + frame.height + line * 1.5, area.right() - line,
           line, true);
    painter.restore();
}
