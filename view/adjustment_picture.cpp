/*
 * Draws the bending vectors of both planes and their C and S components as arrows from one centre.
 * show_bending stores the latest values, adapts the scale and asks for a repaint; paintEvent later
 * reads the stored values and that scale and changes neither. The scale thus moves with new
 * values, not with extra repaints such as those after a resize.
 */
#include "adjustment_picture.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <array>
#include <cmath>

namespace {
constexpr double HEADROOM = 1.2; // the scale over the longest arrow
constexpr double DECAY = 0.95;   // the scale shrinks by at most 5 % per refresh, so it doesn't jitter
constexpr double RING_SHARE = 0.01;

struct Arrow {
    const char* name;
    QColor color;
    Qt::PenStyle style;
};
constexpr int ARROWS = 4;
// Same order as arrows_of returns, since paintEvent pairs the two by index.
const std::array<Arrow, ARROWS> ARROW_LOOK{{{"A", QColor(0, 90, 200), Qt::SolidLine},
                                            {"B", QColor(220, 110, 0), Qt::SolidLine},
                                            {"C", QColor(0, 140, 60), Qt::DashLine},
                                            {"S", QColor(170, 0, 170), Qt::DashLine}}};

std::array<Planar, ARROWS> arrows_of(const MachineBendingView& b) {
    return {b.machine.a, b.machine.b, b.sc.c, b.sc.s};
}

double ring_of(const MachineBendingView& b) {
    return RING_SHARE * std::max(std::abs(b.axial_a), std::abs(b.axial_b));
}

void draw_arrow(QPainter& painter, QPointF from, QPointF to) {
    painter.drawLine(from, to);
    const QPointF d = to - from;
    const double length = std::hypot(d.x(), d.y());
    // Too short for a visible head; leaving here also keeps the division below away from a zero
    // length.
    if (length < 4.0)
        return;
    const QPointF unit = d / length;
    const QPointF normal(-unit.y(), unit.x());
    // A third of the length, up to 9 pixels: an arrow of 12 pixels gets a head of 4.
    const double head = std::min(9.0, length / 3.0);
    QPainterPath tip;
    tip.moveTo(to);
    tip.lineTo(to - unit * head + normal * head * 0.45);
    tip.lineTo(to - unit * head - normal * head * 0.45);
    tip.closeSubpath();
    painter.fillPath(tip, painter.pen().color());
}
} // namespace

AdjustmentPicture::AdjustmentPicture(QWidget* parent) : QWidget(parent) {
    setMinimumSize(200, 200);
    // Qt then doesn't clear the background, so paintEvent must fill the whole widget itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void AdjustmentPicture::show_bending(const std::optional<MachineBendingView>& bending) {
    bending_ = bending;
    if (bending_) {
        double longest = ring_of(*bending_);
        for (const Planar v : arrows_of(*bending_))
            if (std::isfinite(std::abs(v)))
                longest = std::max(longest, std::abs(v));
        // Growth takes effect at once, shrinking is gradual: a longest arrow of 100 sets the scale
        // to 120, and a drop to 50 asks for 60 but gives 114, then 108.3. A non-finite or zero
        // result leaves the scale as it was, so it stays positive and paintEvent can divide by it.
        const double wanted = HEADROOM * longest;
        if (std::isfinite(wanted) && wanted > 0.0)
            scale_ = std::max(DECAY * scale_, wanted);
    }
    update();
}

void AdjustmentPicture::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().base());
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = QRectF(rect()).center();
    const double half = std::min(width(), height()) / 2.0 - 6.0;
    // In a square of 200 pixels half is 94, so at scale 120 a vector of length 100 ends about 78
    // pixels from the centre.
    const double pixels_per_unit = half / scale_;
    const auto point = [&](Planar v) {
        // The machine's x (toward the 0° gauge) to the right, its y (toward 90°) up.
        return centre + QPointF(v.real() * pixels_per_unit, -v.imag() * pixels_per_unit);
    };

    painter.setPen(QPen(palette().mid().color(), 1.0));
    painter.drawLine(QPointF(centre.x() - half, centre.y()), QPointF(centre.x() + half, centre.y()));
    painter.drawLine(QPointF(centre.x(), centre.y() - half), QPointF(centre.x(), centre.y() + half));
    painter.setPen(palette().text().color());
    painter.drawText(QRectF(centre.x() + half - 30, centre.y() - 16, 30, 16), Qt::AlignRight,
                     QStringLiteral("0°"));
    painter.drawText(QRectF(centre.x() + 3, centre.y() - half, 30, 16), Qt::AlignLeft, QStringLiteral("90°"));
    if (!bending_)
        return;

    // The 1 % ring: inside it both planes pass a 1 % criterion.
    const double ring = ring_of(*bending_) * pixels_per_unit;
    painter.setPen(QPen(QColor(0, 150, 0), 1.0, Qt::DotLine));
    painter.drawEllipse(centre, ring, ring);
    painter.drawText(QPointF(centre.x() + ring * 0.72 + 2, centre.y() + ring * 0.72 + 12),
                     QStringLiteral("1 %"));

    const std::array<Planar, ARROWS> arrows = arrows_of(*bending_);
    for (std::size_t i = 0; i < ARROWS; ++i) {
        // Only the arrow without a finite position is dropped; the others are still drawn.
        if (!std::isfinite(arrows[i].real()) || !std::isfinite(arrows[i].imag()))
            continue;
        painter.setPen(QPen(ARROW_LOOK[i].color, 2.0, ARROW_LOOK[i].style));
        const QPointF tip = point(arrows[i]);
        draw_arrow(painter, centre, tip);
        painter.drawText(tip + QPointF(4, -4), QString::fromLatin1(ARROW_LOOK[i].name));
    }
}
