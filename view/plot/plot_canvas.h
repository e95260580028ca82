#pragma once
// The drawing surface of one plot area: a graphics view whose scene coordinates are the viewport's
// pixels. Plot coordinates reach the scene through one transform owned by the plot area, so no
// scene or view coordinate ever gets large or tiny, whatever the plot's range.

#include "plot_ticks.h"

#include <QGraphicsView>
#include <QImage>
#include <QTransform>

#include <utility>
#include <vector>

namespace plot {

/// What the background shows: the grid at the current ticks.
struct GridFrame {
    QTransform plot_to_scene;
    Ticks x_ticks;
    Ticks y_ticks;
    bool grid_x = false;
    bool grid_y = false;
    double grid_opacity = 0.0;
};

class PlotCanvas final : public QGraphicsView {
public:
    explicit PlotCanvas(QGraphicsScene* scene, QWidget* parent = nullptr);

    /// New grid; the background is redrawn with the scene's next repaint.
    void set_grid_frame(GridFrame frame);

protected:
    void drawBackground(QPainter* painter, const QRectF& rect) override;

private:
    void draw_grid(QPainter& painter, const QRectF& rect);
    /// Fills `rect` with the background, and the `columns` with the opaque `color`. Rectangle and columns
    /// count the painter's pixels, which must be the device's (give or take a shift by whole pixels).
    void fill_with_columns(QPainter& painter, const QRect& rect, const std::vector<int>& columns,
                           const QColor& color);
    /// The same on a scaled display (125 %, 150 %): the row is made of the device's own pixels, so it is
    /// copied, not scaled pixel by pixel, and the fill stays in bands small enough for the GUI thread.
    /// False, with nothing drawn, where the painter can't paint device pixels.
    bool fill_in_device_pixels(QPainter& painter, const QRectF& rect, const std::vector<int>& columns,
                               const QColor& color);
    /// The opaque colour that the grid colour blended over the background gives.
    [[nodiscard]] QColor grid_over_background(const QColor& grid);

    GridFrame frame_;
    std::pair<QColor, QColor> blended_for_; // grid and background colour that blended_ was made for
    QColor blended_;
    QImage band_;                   // rows of background with the grid columns, copied down the area
    std::vector<int> band_columns_; // what band_ was made of
    QColor band_color_;
    QColor band_background_;
    QRgb band_background_pixel_ = 0; // the band's pixels of the background and of a grid column
    QRgb band_color_pixel_ = 0;
};

} // namespace plot
