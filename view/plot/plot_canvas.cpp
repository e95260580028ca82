#include "plot_canvas.h"

#include "device_pixels.h"
#include "pixel_lines.h"
#include "plot_defaults.h"

#include <QImage>
#include <QPainter>

#include <cmath>
#include <optional>
#include <vector>

namespace plot {

PlotCanvas::PlotCanvas(QGraphicsScene* scene, QWidget* parent) : QGraphicsView(scene, parent) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setInteractive(false); // no panning, zooming, selection or hover: the plot is a display
    setFocusPolicy(Qt::NoFocus);
    setContextMenuPolicy(Qt::NoContextMenu);
    // No background cache: under auto scale the grid moves on most refreshes, and the cache would then
    // be drawn and copied out whole each time; without it only the exposed part is drawn.
    setCacheMode(QGraphicsView::CacheNone);
    setViewportUpdateMode(QGraphicsView::MinimalViewportUpdate);
    setRenderHint(QPainter::Antialiasing, defaults().antialiasing);
    setBackgroundBrush(defaults().background);
    // drawBackground() fills every exposed pixel with the opaque background, so the viewport is not
    // filled with its palette's colour beforehand as well.
    viewport()->setAutoFillBackground(false);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
}

void PlotCanvas::set_grid_frame(GridFrame frame) {
    frame_ = std::move(frame);
    // Through the scene, not straight to the viewport: the scene then repaints the new grid together
    // with its changed items in one pass. A viewport marked dirty here would be painted once by the
    // first scene that flushes the window's pending repaint and again when its own scene flushes.
    scene()->invalidate(sceneRect(), QGraphicsScene::BackgroundLayer);
}

QColor PlotCanvas::grid_over_background(const QColor& grid) {
    const QColor background = defaults().background;
    if (background.alpha() != 255)
        return grid; // blended where it is drawn
    if (grid != blended_for_.first || background != blended_for_.second) {
        // Blended by the raster engine itself, so the colour is exactly the one it would draw.
        QImage pixel(1, 1, QImage::Format_ARGB32_Premultiplied);
        pixel.fill(background);
        QPainter(&pixel).fillRect(QRect(0, 0, 1, 1), grid);
        blended_ = QColor::fromRgba(pixel.pixel(0, 0));
        blended_for_ = {grid, background};
    }
    return blended_;
}

void PlotCanvas::drawBackground(QPainter* painter, const QRectF& rect) {
    // Whole-pixel rectangles only: without antialiasing the raster engine fills them directly instead of
    // rasterising their edges. At 100 % they are the same pixels; at a fractional scale the edges fall
    // inside device pixels, and each edge pixel is filled whole or not at all instead of blended.
    const bool antialiased = painter->testRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::Antialiasing, false);
    draw_grid(*painter, rect);
    painter->setRenderHint(QPainter::Antialiasing, antialiased);
}

void PlotCanvas::draw_grid(QPainter& painter, const QRectF& rect) {
    const bool grid = (frame_.grid_x || frame_.grid_y) && frame_.grid_opacity > 0.0;
    const QRectF area = sceneRect();
    QColor color = defaults().foreground;
    color.setAlphaF(static_cast<float>(std::min(frame_.grid_opacity, 1.0)));
    // One unblended (logical) pixel per grid line, filled rather than stroked (see pixel_lines.h): one
    // device pixel at 100 %, one or two at 150 %, as any one-pixel rectangle. Nothing lies under
    // the vertical lines but the opaque background, so they are filled with the colour that blending
    // would give there: blending a column pixel by pixel costs many times an opaque fill.
    const QColor vertical = grid_over_background(color);
    std::vector<int> columns;
    if (grid && frame_.grid_x) {
        for (const double v : frame_.x_ticks.values)
            columns.push_back(static_cast<int>(std::floor(frame_.plot_to_scene.map(QPointF(v, 0.0)).x())));
    }
    const bool unscaled = shifts_by_whole_pixels(painter.deviceTransform());
    if (vertical.alpha() == 255 && !columns.empty() && unscaled && rect == QRectF(rect.toRect())) {
        fill_with_columns(painter, rect.toRect(), columns, vertical);
    } else if (vertical.alpha() == 255 && !columns.empty() && !unscaled &&
               fill_in_device_pixels(painter, rect, columns, vertical)) {
        // done: the same row of the device's own pixels, repeated
    } else {
        painter.fillRect(rect, defaults().background);
        for (const int x : columns)
            fill_vertical_line(painter, x + 0.5, area.top(), area.bottom(), vertical);
    }
    if (grid && frame_.grid_y) {
        for (const double v : frame_.y_ticks.values) {
            const qreal y = std::floor(frame_.plot_to_scene.map(QPointF(0.0, v)).y()) + 0.5;
            fill_horizontal_line(painter, y, area.left(), area.right(), color);
        }
    }
}

bool PlotCanvas::fill_in_device_pixels(QPainter& painter, const QRectF& rect, const std::vector<int>& columns,
                                       const QColor& color) {
    const QTransform to_world = painter.worldTransform();
    painter.save();
    const std::optional<QTransform> to_device = paint_in_device_pixels(painter);
    if (!to_device || to_device->type() > QTransform::TxScale || to_world.type() > QTransform::TxTranslate) {
        painter.restore();
        return false;
    }
    const QTransform scene_to_device = to_world * *to_device;
    // Each column covers the device pixels that filling its one logical pixel unblended covers: those
    // from the rounded left edge to the rounded right edge, as the raster engine fills any rectangle.
    std::vector<int> device_columns;
    for (const int x : columns) {
        const int first = qRound(scene_to_device.map(QPointF(x, 0.0)).x());
        const int end = qRound(scene_to_device.map(QPointF(x + 1.0, 0.0)).x());
        for (int c = first; c < end; ++c)
            device_columns.push_back(c);
    }
    // Every device pixel the exposed part touches; the painter's clip keeps the fill to the repainted
    // region, and a pixel's colour depends on its device column alone, so any part repainted looks as
    // the whole area repainted does.
    fill_with_columns(painter, scene_to_device.mapRect(rect).toAlignedRect(), device_columns, color);
    painter.restore();
    return true;
}

void PlotCanvas::fill_with_columns(QPainter& painter, const QRect& rect, const std::vector<int>& columns,
                                   const QColor& color) {
    // A one-pixel column costs the raster engine a call per row, so the background and the vertical
    // lines are filled together: a band of rows that each hold the background with the columns in it,
    // copied down the rectangle as opaque pixels of the device's format (a plain copy of each row).
    constexpr int BAND_ROWS = ROWS_PER_COPY;
    const int width = std::max(rect.right() + 1, 1);
    const QColor background = defaults().background;
    if (band_.width() != width || band_color_ != color || band_background_ != background) {
        // The pixel values the band's format gives the two colours.
        QImage pixel(1, 1, QImage::Format_RGB32);
        pixel.fill(background);
        band_background_pixel_ = pixel.pixel(0, 0);
        pixel.setPixel(0, 0, color.rgb());
        band_color_pixel_ = pixel.pixel(0, 0);
        band_ = QImage(width, BAND_ROWS, QImage::Format_RGB32);
        band_.fill(band_background_pixel_);
        band_columns_.clear();
        band_color_ = color;
        band_background_ = background;
    }
    if (band_columns_ != columns) {
        // Under auto scale the grid lines move on most refreshes: only their old and new columns change.
        auto* pixels = reinterpret_cast<QRgb*>(band_.bits());
        const auto per_row = static_cast<std::size_t>(band_.bytesPerLine()) / sizeof(QRgb);
        const auto set_column = [&](int x, QRgb pixel) {
            if (x < 0 || x >= width)
                return;
            for (std::size_t at = static_cast<std::size_t>(x); at < per_row * BAND_ROWS; at += per_row)
                pixels[at] = pixel;
        };
        for (const int x : band_columns_)
            set_column(x, band_background_pixel_);
        for (const int x : columns)
            set_column(x, band_color_pixel_);
        band_columns_ = columns;
    }
    const int left = std::max(rect.left(), 0);
    for (int top = rect.top(); top <= rect.bottom(); top += BAND_ROWS) {
        const int rows = std::min(BAND_ROWS, rect.bottom() - top + 1);
        painter.drawImage(QPoint(left, top), band_, QRect(left, 0, rect.right() + 1 - left, rows));
    }
}

} // namespace plot
