#pragma once
// One plot: title, framed data area with x and y axes and tick labels, grid, and items placed in
// plot coordinates (y up). The plot has no mouse interaction and no on-plot controls.

#include "label_stamps.h"
#include "plot_canvas.h"
#include "plot_items.h"
#include "plot_ticks.h"

#include <QGraphicsScene>
#include <QHash>
#include <QWidget>

#include <vector>

namespace plot {

struct Range {
    double lo = -1.0;
    double hi = 1.0;
    friend bool operator==(const Range&, const Range&) = default;
};

class PlotArea final : public QWidget {
public:
    explicit PlotArea(const QString& title, QWidget* parent = nullptr);

    [[nodiscard]] QString title() const { return title_; }
    void set_title(const QString& title);

    /// With the aspect locked, one plot unit is as long on x as on y; where the data area isn't
    /// shaped like the requested ranges, one range is widened about its centre, never shrunk.
    void set_aspect_locked(bool locked);
    [[nodiscard]] bool aspect_locked() const { return aspect_locked_; }

    /// Grid lines at the ticks of each axis, in the foreground colour at `opacity` (0..1).
    void show_grid(bool x, bool y, double opacity);

    /// Requests exactly these ranges, no padding added. A range that is not finite, empty or too narrow
    /// to map onto pixels is ignored and the plot keeps showing the last good one; nothing is logged.
    void set_range(Range x, Range y);
    [[nodiscard]] Range requested_x_range() const { return requested_x_; }
    [[nodiscard]] Range requested_y_range() const { return requested_y_; }
    /// The ranges actually shown, after the aspect lock widened one of them.
    [[nodiscard]] Range x_range() const { return shown_x_; }
    [[nodiscard]] Range y_range() const { return shown_y_; }

    /// Takes ownership; the item's coordinates are plot coordinates from now on.
    void add_item(QGraphicsItem* item);
    /// An infinite line at x = position (Qt::Vertical) or y = position (Qt::Horizontal).
    InfiniteLine* add_line(Qt::Orientation orientation, double position, const QPen& pen);

    /// Plot coordinates to the canvas's scene (= its viewport pixels), and to this widget's pixels.
    [[nodiscard]] QTransform plot_to_scene() const { return plot_to_scene_; }
    [[nodiscard]] QPointF map_to_widget(QPointF plot_point) const;
    /// Where the data area lies in this widget.
    [[nodiscard]] QRect data_rect() const;

    [[nodiscard]] const Ticks& x_ticks() const { return x_ticks_; }
    [[nodiscard]] const Ticks& y_ticks() const { return y_ticks_; }
    [[nodiscard]] PlotCanvas* canvas() const { return canvas_; }
    [[nodiscard]] QGraphicsScene* scene() const { return scene_; }

    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // What the grid and tick labels look like in pixels: unchanged, they need no redraw even though
    // the range moved (an auto-scaled range changes a little on every refresh).
    struct Decoration {
        QRect area;
        std::vector<int> x_px;
        std::vector<int> y_px;
        QStringList x_labels;
        QStringList y_labels;
        friend bool operator==(const Decoration&, const Decoration&) = default;
    };

    void relayout();
    [[nodiscard]] Decoration decoration_now(const QRect& area) const;
    [[nodiscard]] Ticks fitting_ticks(Range range, double pixels_per_unit, bool horizontal) const;
    [[nodiscard]] int title_height() const;
    [[nodiscard]] int label_height() const;
    /// Advance of a tick label in the tick font, px. Remembered: an auto-scaled range moves a little
    /// every refresh, while its labels repeat.
    [[nodiscard]] int label_width(const QString& label) const;
    /// The same, unrounded: where a label is placed against its tick.
    [[nodiscard]] qreal exact_label_width(const QString& label) const;

    QString title_;
    QGraphicsScene* scene_;
    PlotCanvas* canvas_;
    QGraphicsItem* root_ = nullptr; // parent of every plot item; carries the plot-to-scene transform
    bool aspect_locked_ = false;
    bool grid_x_ = false;
    bool grid_y_ = false;
    double grid_opacity_ = 0.0;
    Range requested_x_;
    Range requested_y_;
    Range shown_x_;
    Range shown_y_;
    QTransform plot_to_scene_;
    Ticks x_ticks_;
    Ticks y_ticks_;
    int left_margin_ = 0;
    Decoration decoration_;
    qreal title_width_ = -1.0; // advance of the title in its font, px; negative until measured
    LabelStamps label_stamps_; // the tick labels' pixels, drawn once per wording and place below a pixel
    struct LabelWidth {
        int px = 0;
        qreal exact = 0.0;
    };
    [[nodiscard]] const LabelWidth& measured(const QString& label) const;
    mutable QHash<QString, LabelWidth> label_widths_;
};

} // namespace plot
