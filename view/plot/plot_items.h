#pragma once
// Items that live in plot coordinates (y up) but draw their outlines and symbols in screen pixels,
// so they stay crisp and their bounds stay small at any plot scale.

#include <QBrush>
#include <QGraphicsEllipseItem>
#include <QGraphicsItem>
#include <QPen>
#include <QPixmap>

#include <vector>

namespace plot {

/// A line across the whole visible plot at a fixed x (vertical) or y (horizontal).
class InfiniteLine final : public QGraphicsItem {
public:
    InfiniteLine(Qt::Orientation orientation, double position, const QPen& pen);

    [[nodiscard]] Qt::Orientation orientation() const { return orientation_; }
    [[nodiscard]] double position() const { return position_; }
    [[nodiscard]] QPen pen() const { return pen_; }

    [[nodiscard]] QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    [[nodiscard]] QLineF visible_line() const;

    Qt::Orientation orientation_;
    double position_;
    QPen pen_;
};

/// Points drawn as round symbols of a fixed size in screen pixels, whatever the plot's scale.
/// Points with a non-finite coordinate are not drawn.
class ScatterItem final : public QGraphicsItem {
public:
    explicit ScatterItem(qreal symbol_size_px);

    void set_points(std::vector<QPointF> points);
    void set_brush(const QBrush& brush);
    void set_pen(const QPen& pen);

    [[nodiscard]] const std::vector<QPointF>& points() const { return points_; }
    [[nodiscard]] qreal symbol_size() const { return symbol_size_; }
    [[nodiscard]] QBrush brush() const { return brush_; }
    [[nodiscard]] QPen pen() const { return pen_; }

    [[nodiscard]] QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    std::vector<QPointF> points_;
    qreal symbol_size_;
    QBrush brush_;
    QPen pen_;
};

/// An ellipse whose outline width counts in screen pixels when its pen is cosmetic. Qt's own ellipse
/// item widens its bounds by the pen width in item units, which at a plot scale of 1e-6 would make
/// the bounds millions of pixels wide. A non-finite rectangle is simply not drawn.
/// Its rendering is kept as a pixmap while its size and sub-pixel position on screen stay the same: an
/// auto-scaled circle keeps its screen size while its plot radius changes every refresh, and stroking a
/// wide antialiased outline anew each time would cost most of a refresh. Only the parts of the pixmap
/// that hold the outline are drawn: blending the whole square, transparent inside, would cost several
/// times as much.
class EllipseItem final : public QGraphicsEllipseItem {
public:
    using QGraphicsEllipseItem::QGraphicsEllipseItem;

    [[nodiscard]] QRectF boundingRect() const override;
    [[nodiscard]] QPainterPath shape() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    struct CacheKey {
        QSizeF size;      // on the device, px, rounded to 1/64
        QPointF fraction; // sub-pixel offset of the top-left corner, rounded to 1/64
        QPen pen;
        QBrush brush;
        bool antialiased = false;
        qreal pixel_ratio = 1.0; // of the device it was drawn for
        friend bool operator==(const CacheKey&, const CacheKey&) = default;
    };
    CacheKey cache_key_;
    QPixmap cache_;                  // in device pixels, whatever the display's scale
    std::vector<QRect> cache_parts_; // the parts of cache_ with pixels
};

} // namespace plot
