#include "plot_items.h"

#include "device_pixels.h"
#include "painted_parts.h"
#include "pixel_lines.h"

#include <QGraphicsScene>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <optional>

namespace plot {
namespace {
// Device positions beyond this are far outside any screen; such symbols are skipped rather than
// handed to the rasteriser.
constexpr qreal FAR_OUTSIDE_PX = 1e6;

bool is_finite(const QPointF& p) {
    return std::isfinite(p.x()) && std::isfinite(p.y());
}

bool is_finite(const QRectF& r) {
    return std::isfinite(r.x()) && std::isfinite(r.y()) && std::isfinite(r.width()) &&
           std::isfinite(r.height());
}

// Screen pixels per item unit; items of the plot are only ever scaled uniformly or per axis.
qreal pixels_per_unit(const QTransform& t) {
    return std::sqrt(std::fabs(t.determinant()));
}

qreal pen_margin_px(const QPen& pen) {
    if (pen.style() == Qt::NoPen)
        return 1.0;
    return std::max<qreal>(pen.widthF(), 1.0) / 2.0 + 1.0; // +1 for antialiasing
}
} // namespace

InfiniteLine::InfiniteLine(Qt::Orientation orientation, double position, const QPen& pen)
    : orientation_(orientation), position_(position), pen_(pen) {
    pen_.setCosmetic(true);
    setZValue(-1.0); // beneath the data
}

QLineF InfiniteLine::visible_line() const {
    if (!scene() || !std::isfinite(position_))
        return {};
    bool invertible = false;
    const QTransform to_item = sceneTransform().inverted(&invertible);
    if (!invertible)
        return {};
    const QRectF visible = to_item.mapRect(scene()->sceneRect());
    if (orientation_ == Qt::Vertical)
        return {position_, visible.top(), position_, visible.bottom()};
    return {visible.left(), position_, visible.right(), position_};
}

QRectF InfiniteLine::boundingRect() const {
    const QLineF line = visible_line();
    if (line.isNull())
        return {};
    const qreal scale = pixels_per_unit(sceneTransform());
    const qreal margin = scale > 0.0 && std::isfinite(scale) ? pen_margin_px(pen_) / scale : 0.0;
    return QRectF(line.p1(), line.p2()).normalized().adjusted(-margin, -margin, margin, margin);
}

void InfiniteLine::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
    const QLineF line = visible_line();
    if (line.isNull())
        return;
    // Drawn in device pixels at a pixel centre, so a 1 px line stays one sharp device pixel wide at any
    // display scale, as its cosmetic pen says; a 1 px line is filled rather than stroked (see
    // pixel_lines.h).
    const QTransform to_world = painter->worldTransform();
    painter->save();
    const std::optional<QTransform> to_device = paint_in_device_pixels(*painter);
    if (!to_device) {
        painter->restore();
        return;
    }
    const QLineF device = to_device->map(to_world.map(line));
    painter->setRenderHint(QPainter::Antialiasing, false);
    const bool thin = (pen_.widthF() == 1.0 || pen_.widthF() == 0.0) && pen_.style() == Qt::SolidLine &&
                      pen_.brush().style() == Qt::SolidPattern;
    painter->setPen(pen_);
    if (orientation_ == Qt::Vertical) {
        const qreal x = std::floor(device.x1()) + 0.5;
        if (thin)
            fill_vertical_line(*painter, x, device.y1(), device.y2(), pen_.color());
        else
            painter->drawLine(QPointF(x, device.y1()), QPointF(x, device.y2()));
    } else {
        const qreal y = std::floor(device.y1()) + 0.5;
        if (thin)
            fill_horizontal_line(*painter, y, device.x1(), device.x2(), pen_.color());
        else
            painter->drawLine(QPointF(device.x1(), y), QPointF(device.x2(), y));
    }
    painter->restore();
}

ScatterItem::ScatterItem(qreal symbol_size_px) : symbol_size_(symbol_size_px) {
    pen_.setCosmetic(true);
    setZValue(1.0); // above lines and shapes
}

// The setters leave an unchanged item alone: a refresh without a new frame sets the same point
// again, and that must not cost a repaint.
void ScatterItem::set_points(std::vector<QPointF> points) {
    // Exact comparison: QPointF's own is fuzzy and would hold back a change near zero.
    const auto same = [](const QPointF& a, const QPointF& b) { return a.x() == b.x() && a.y() == b.y(); };
    if (std::equal(points.begin(), points.end(), points_.begin(), points_.end(), same))
        return;
    prepareGeometryChange();
    points_ = std::move(points);
}

void ScatterItem::set_brush(const QBrush& brush) {
    if (brush == brush_)
        return;
    brush_ = brush;
    update();
}

void ScatterItem::set_pen(const QPen& pen) {
    QPen cosmetic = pen;
    cosmetic.setCosmetic(true);
    if (cosmetic == pen_)
        return;
    prepareGeometryChange();
    pen_ = std::move(cosmetic);
}

QRectF ScatterItem::boundingRect() const {
    const QTransform to_scene = sceneTransform();
    bool invertible = false;
    const QTransform to_item = to_scene.inverted(&invertible);
    if (!invertible)
        return {};
    const qreal half = symbol_size_ / 2.0 + pen_margin_px(pen_);
    QRectF bounds;
    for (const QPointF& p : points_) {
        if (!is_finite(p))
            continue;
        const QPointF s = to_scene.map(p);
        if (std::fabs(s.x()) > FAR_OUTSIDE_PX || std::fabs(s.y()) > FAR_OUTSIDE_PX)
            continue;
        bounds |= to_item.mapRect(QRectF(s.x() - half, s.y() - half, 2 * half, 2 * half));
    }
    return bounds;
}

void ScatterItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
    const QTransform to_world = painter->worldTransform();
    qreal radius = symbol_size_ / 2.0;
    painter->save();
    // On a scaled display (125 %, 150 %) the symbols are drawn in device pixels: the raster engine draws
    // an antialiased ellipse under a scaling transform through a finer, several times costlier path.
    // Unscaled, the painter is left painting at the widget's offset, as the world transform has it.
    std::optional<QTransform> to_device = paint_in_device_pixels(*painter);
    if (!to_device || to_device->type() > QTransform::TxScale || to_device->m11() != to_device->m22()) {
        painter->resetTransform();
        to_device = QTransform();
    }
    radius *= to_device->m11();
    painter->setPen(pen_);
    painter->setBrush(brush_);
    for (const QPointF& p : points_) {
        if (!is_finite(p))
            continue;
        const QPointF d = to_world.map(p);
        if (std::fabs(d.x()) > FAR_OUTSIDE_PX || std::fabs(d.y()) > FAR_OUTSIDE_PX)
            continue;
        painter->drawEllipse(to_device->map(d), radius, radius);
    }
    painter->restore();
}

QRectF EllipseItem::boundingRect() const {
    const QRectF r = rect().normalized();
    if (!is_finite(r))
        return {};
    if (!pen().isCosmetic())
        return QGraphicsEllipseItem::boundingRect();
    const qreal scale = pixels_per_unit(sceneTransform());
    const qreal margin = scale > 0.0 && std::isfinite(scale) ? pen_margin_px(pen()) / scale : 0.0;
    return r.adjusted(-margin, -margin, margin, margin);
}

QPainterPath EllipseItem::shape() const {
    QPainterPath path;
    if (is_finite(rect()))
        path.addEllipse(rect());
    return path;
}

void EllipseItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) {
    if (!is_finite(rect()))
        return;
    // The kept picture counts the device's own pixels, which at a display scale other than 100 % are
    // not the painter's: its corner must lie on a whole device pixel to be copied exactly, and the
    // circle's part below a pixel is that of its place on the device.
    const QTransform to_world = painter->worldTransform();
    painter->save();
    const std::optional<QTransform> to_device = paint_in_device_pixels(*painter);
    const QRectF device = to_device ? to_device->mapRect(to_world.mapRect(rect().normalized())) : QRectF();
    constexpr qreal LARGEST_CACHED_PX = 4096;
    if (!to_device || to_world.isRotating() || !pen().isCosmetic() || device.width() > LARGEST_CACHED_PX ||
        device.height() > LARGEST_CACHED_PX) {
        painter->restore();
        QGraphicsEllipseItem::paint(painter, option, widget);
        return;
    }
    const auto to_64th = [](qreal v) { return std::round(v * 64.0) / 64.0; };
    const QPointF corner(std::floor(device.left()), std::floor(device.top()));
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
    const CacheKey key{QSizeF(to_64th(device.width()), to_64th(device.height())),
                       QPointF(to_64th(device.left() - corner.x()), to_64th(device.top() - corner.y())),
                       pen(),
                       brush(),
                       painter->testRenderHint(QPainter::Antialiasing),
                       ratio};
    const int margin = static_cast<int>(std::ceil(pen_margin_px(pen())));
    if (cache_.isNull() || !(key == cache_key_)) {
        // One picture pixel per device pixel. A cosmetic pen's width counts device pixels on any device,
        // so the outline is as wide here as drawn straight onto the window.
        const QSize size(static_cast<int>(std::ceil(key.size.width() + key.fraction.x())) + 2 * margin + 1,
                         static_cast<int>(std::ceil(key.size.height() + key.fraction.y())) + 2 * margin + 1);
        cache_ = QPixmap(size);
        cache_.fill(Qt::transparent);
        QPainter p(&cache_);
        p.setRenderHint(QPainter::Antialiasing, key.antialiased);
        p.setPen(pen());
        p.setBrush(brush());
        p.drawEllipse(QRectF(QPointF(margin, margin) + key.fraction, key.size));
        p.end();
        constexpr int BAND_ROWS = 32;
        cache_parts_ = painted_parts(cache_.toImage(), BAND_ROWS);
        cache_key_ = key;
    }
    const QPointF at = corner - QPointF(margin, margin);
    for (const QRect& part : cache_parts_)
        painter->drawPixmap(at + part.topLeft(), cache_, part);
    painter->restore();
}

} // namespace plot
