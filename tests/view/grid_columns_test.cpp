// The plot's background, filled as one row of pixels with the vertical grid lines in it repeated down
// the exposed part, must show what filling the background and blending each grid line over it shows:
// after new ticks and grid settings, and where a moving item leaves only part of the plot to repaint.
#include "image_difference.h"
#include "on_screen.h"
#include "plot_area.h"
#include "plot_defaults.h"
#include "scaling_screens.h"

#include <QGraphicsRectItem>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

struct PlotWindow {
    QWidget window;
    plot::PlotArea* plot = new plot::PlotArea(QStringLiteral("grid"), &window);
    QGraphicsRectItem* block = new QGraphicsRectItem();
    bool grid_x = true;
    bool grid_y = true;
    double opacity = 0.3;

    PlotWindow() {
        plot->setGeometry(0, 0, 420, 320);
        window.resize(420, 320);
        block->setPen(Qt::NoPen);
        block->setBrush(QColor(30, 140, 60));
        plot->scene()->addItem(block); // in the canvas's pixels, not the plot's units
        show_grid();
    }
    void show_grid() { plot->show_grid(grid_x, grid_y, opacity); }
};

// The canvas's device pixels that lie wholly inside it, as the window shows them and as drawing the
// background plainly gives them: filled, and each grid line blended over it. The block and a pixel
// around it are masked alike in both.
struct Canvas {
    QImage shown;
    QImage expected;
};

Canvas canvas_pixels(PlotWindow& w) {
    QImage shown = on_screen(w.window);
    if (shown.isNull())
        return {};
    const qreal ratio = w.window.devicePixelRatioF();
    const plot::PlotCanvas* canvas = w.plot->canvas();
    const QPoint offset = canvas->mapTo(&w.window, QPoint());
    const QSize size = canvas->size();
    QImage expected = shown;
    expected.setDevicePixelRatio(ratio);
    {
        QPainter painter(&expected);
        painter.translate(offset);
        painter.setClipRect(QRect(QPoint(), size));
        painter.fillRect(QRect(QPoint(), size), plot::defaults().background);
        QColor grid = plot::defaults().foreground;
        grid.setAlphaF(static_cast<float>(w.opacity));
        const QTransform to_canvas = w.plot->plot_to_scene();
        if (w.grid_x) {
            for (const double v : w.plot->x_ticks().values)
                painter.fillRect(QRectF(std::floor(to_canvas.map(QPointF(v, 0.0)).x()), 0, 1, size.height()),
                                 grid);
        }
        if (w.grid_y) {
            for (const double v : w.plot->y_ticks().values)
                painter.fillRect(QRectF(0, std::floor(to_canvas.map(QPointF(0.0, v)).y()), size.width(), 1),
                                 grid);
        }
    }
    const QRectF device(QPointF(offset) * ratio, QSizeF(size) * ratio);
    const QRect inside(
        QPoint(static_cast<int>(std::ceil(device.left())) + 1, static_cast<int>(std::ceil(device.top())) + 1),
        QPoint(static_cast<int>(std::floor(device.right())) - 2,
               static_cast<int>(std::floor(device.bottom())) - 2));
    const QRect block = QRectF((w.block->sceneBoundingRect().translated(offset)).topLeft() * ratio,
                               w.block->sceneBoundingRect().size() * ratio)
                            .toAlignedRect()
                            .adjusted(-2, -2, 2, 2);
    for (QImage* image : {&shown, &expected}) {
        image->setDevicePixelRatio(1.0);
        QPainter(image).fillRect(block, Qt::magenta);
    }
    return {shown.copy(inside), expected.copy(inside)};
}

TEST(GridColumns, BackgroundShowsTheGridLinesBlendedOverItAfterEveryChange) {
    PlotWindow w;
    struct Step {
        std::string what;
        std::function<void(PlotWindow&)> change;
    };
    const auto block_at = [](int x, int y) {
        return [x, y](PlotWindow& p) { p.block->setRect(x, y, 24, 16); };
    };
    // Places and sizes in multiples of 2 px, whole device pixels at 150 %.
    const std::vector<Step> steps{
        {"shown", block_at(40, 40)},
        {"the block moves: part of the plot repainted", block_at(118, 62)},
        {"the block moves across grid lines", block_at(200, 100)},
        {"new ticks",
         [](PlotWindow& p) {
             p.plot->set_range({-3.7, 12.2}, {-0.4, 0.9});
         }},
        {"the block moves under the new ticks", block_at(62, 150)},
        {"ticks elsewhere again",
         [](PlotWindow& p) {
             p.plot->set_range({-1.03, 1.01}, {-1, 1});
         }},
        {"stronger grid",
         [](PlotWindow& p) {
             p.opacity = 0.7;
             p.show_grid();
         }},
        {"no horizontal lines",
         [](PlotWindow& p) {
             p.grid_y = false;
             p.show_grid();
         }},
        {"no grid at all",
         [](PlotWindow& p) {
             p.grid_x = false;
             p.show_grid();
         }},
        {"the block moves over the plain background", block_at(10, 20)},
        {"vertical lines again",
         [](PlotWindow& p) {
             p.grid_x = true;
             p.show_grid();
         }},
        {"the block moves once more", block_at(150, 30)},
    };
    show_on_usual_screen(w.window);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change(w);
        const Canvas canvas = canvas_pixels(w);
        ASSERT_FALSE(canvas.shown.isNull());
        EXPECT_EQ(differing_pixels(canvas.shown, canvas.expected), 0)
            << image_difference(canvas.shown, canvas.expected);
    }
}

} // namespace
