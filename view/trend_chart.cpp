/*
 * Paints the whole chart afresh from the stored trend whenever Qt asks for it. One pass over the
 * points finds the date range and the highest value, and both scales are worked out from these.
 * Drawing then goes from back to front: grid, limit line, series, key. set_trend replaces the data
 * and requests a repaint; nothing drawn is kept between paints.
 */
#include "trend_chart.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

const QColor PLANE_COLOURS[] = {QColor(31, 119, 180), QColor(255, 127, 14), QColor(44, 160, 44),
                                QColor(148, 103, 189)};

// A limit or uncertainty that is NaN or infinite is taken as 0 here, so that it does not upset the
// scale; the drawing code tests for it again and leaves the line or bar out.
[[nodiscard]] double finite_or(double value, double otherwise) {
    return std::isfinite(value) ? value : otherwise;
}

} // namespace

TrendChart::TrendChart(QWidget* parent) : QWidget(parent) {
    setMinimumSize(320, 180);
    // Qt paints the palette's window colour of a child widget only with this on; otherwise the
    // parent's background would show through.
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
}

void TrendChart::set_trend(Trend trend, QString machine) {
    trend_ = std::move(trend);
    machine_ = std::move(machine);
    update();
}

void TrendChart::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QFontMetrics metrics = painter.fontMetrics();
    const int line = metrics.height();
    const QRectF plot(QPointF(metrics.horizontalAdvance(QStringLiteral("00.0 %")) + 12.0, line * 1.8),
                      QPointF(width() - 12.0, height() - line * 2.6));
    painter.setPen(Qt::black);
    painter.drawText(QRectF(0, 2, width(), line), Qt::AlignHCenter,
                     machine_.isEmpty()
                         ? QStringLiteral("Trend: worst machine bending per run")
                         : QStringLiteral("Trend of %1: worst machine bending per run").arg(machine_));
    QDate first;
    QDate last;
    // Starting from the limit keeps its line inside the plot even when the readings lie far below
    // it. The loop then counts the upper end of each uncertainty bar, not just its dot.
    double top = finite_or(trend_.limit_percent, 0.0);
    for (const TrendSeries& s : trend_.series)
        for (const TrendPoint& p : s.points) {
            first = !first.isValid() || p.date < first ? p.date : first;
            last = !last.isValid() || p.date > last ? p.date : last;
            top = std::max(top, p.percent + finite_or(p.expanded, 0.0));
        }
    // Without points both dates stay invalid, and the date arithmetic below needs valid ones.
    if (!first.isValid()) {
        painter.drawText(plot, Qt::AlignCenter, QStringLiteral("No run with a machine bending to show."));
        return;
    }
    // Ticks of 1, 2 or 5 times a power of ten, four to eight of them.
    top = top <= 0.0 ? 1.0 : top * 1.1;
    // A highest value of 20 gives top = 22 and a first step of 1. 22 ticks are too many, so the
    // step goes to 2 (11 ticks), then to 5 (4.4), and stays there.
    double step = std::pow(10.0, std::floor(std::log10(top / 4.0)));
    for (const double factor : {2.0, 2.5, 2.0})
        if (top / step > 8.0)
            step *= factor;
    // Rounds up to whole steps, so 4.4 becomes 5 ticks and the axis ends at 25. The small
    // subtraction keeps a rounding error just above a whole number from adding an empty tick.
    const int ticks = static_cast<int>(std::ceil(top / step - 1e-9));
    top = step * ticks;
    // The dates get a margin of a twentieth of their span, at least one day, on both sides: 100
    // days are drawn on an axis of 110. A single date still gets an axis of two days with its dot
    // in the middle, so days is never zero.
    const qint64 span = std::max<qint64>(first.daysTo(last), 1);
    const QDate from = first.addDays(-std::max<qint64>(span / 20, 1));
    const double days = static_cast<double>(from.daysTo(last.addDays(std::max<qint64>(span / 20, 1))));
    const auto x_of = [&](QDate d) {
        return plot.left() + plot.width() * static_cast<double>(from.daysTo(d)) / days;
    };
    const auto y_of = [&](double percent) { return plot.bottom() - plot.height() * percent / top; };

    // Axes, the percent ticks and the first and last date.
    painter.setPen(QPen(Qt::gray, 1));
    painter.drawRect(plot);
    for (int i = 0; i <= ticks; ++i) {
        const double percent = step * i;
        const double y = y_of(percent);
        painter.setPen(QPen(QColor(225, 225, 225), 1));
        painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        painter.setPen(Qt::black);
        painter.drawText(QRectF(0, y - line / 2.0, plot.left() - 4, line), Qt::AlignRight | Qt::AlignVCenter,
                         QStringLiteral("%1 %").arg(percent, 0, 'f', step < 1.0 ? 1 : 0));
    }
    painter.drawText(QRectF(plot.left(), plot.bottom() + 2, plot.width() / 2, line), Qt::AlignLeft,
                     first.toString(Qt::ISODate));
    painter.drawText(QRectF(plot.center().x(), plot.bottom() + 2, plot.width() / 2, line), Qt::AlignRight,
                     last.toString(Qt::ISODate));

    if (std::isfinite(trend_.limit_percent)) {
        painter.setPen(QPen(QColor(200, 0, 0), 1.5, Qt::DashLine));
        const double y = y_of(trend_.limit_percent);
        painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        painter.drawText(QRectF(plot.left() + 4, y - line, plot.width() - 8, line), Qt::AlignRight,
                         QStringLiteral("limit %1 %").arg(trend_.limit_percent, 0, 'f', 2));
    }

    for (std::size_t s = 0; s < trend_.series.size(); ++s) {
        const TrendSeries& series = trend_.series[s];
        const QColor colour = PLANE_COLOURS[s % std::size(PLANE_COLOURS)];
        QPainterPath path;
        for (const TrendPoint& p : series.points) {
            const QPointF at(x_of(p.date), y_of(p.percent));
            // The points are joined in the order they are stored; nothing here sorts them by date.
            if (path.elementCount() == 0)
                path.moveTo(at);
            else
                path.lineTo(at);
            painter.setPen(QPen(colour, 1.2));
            if (std::isfinite(p.expanded)) {
                // The bar stops at the zero line: 2 % with an uncertainty of 3 runs from 0 to 5.
                const double low = y_of(std::max(0.0, p.percent - p.expanded));
                const double high = y_of(p.percent + p.expanded);
                painter.drawLine(QPointF(at.x(), low), QPointF(at.x(), high));
                painter.drawLine(QPointF(at.x() - 3, low), QPointF(at.x() + 3, low));
                painter.drawLine(QPointF(at.x() - 3, high), QPointF(at.x() + 3, high));
            }
            painter.setBrush(colour);
            painter.drawEllipse(at, 3.5, 3.5);
        }
        // With the series colour still set as brush, drawPath would fill the area the line
        // encloses.
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(colour, 1.0));
        painter.drawPath(path);
        const QRectF key(plot.left() + 90.0 * static_cast<double>(s), height() - line * 1.3, 90, line);
        painter.setBrush(colour);
        painter.drawEllipse(QPointF(key.left() + 5, key.center().y()), 3.5, 3.5);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(Qt::black);
        painter.drawText(key.adjusted(12, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                         QStringLiteral("Plane %1").arg(QString::fromStdString(series.plane)));
    }
    painter.setPen(Qt::black);
    painter.drawText(QRectF(plot.left(), height() - line * 1.3, plot.width(), line),
                     Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("bars: expanded uncertainty, k = 2"));
}
