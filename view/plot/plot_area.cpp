#include "plot_area.h"

#include "pixel_lines.h"
#include "plot_defaults.h"

#include <QEvent>
#include <QGraphicsRectItem>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <optional>

namespace plot {
namespace {
constexpr int PAD = 6;                 // px around the whole plot
constexpr int TICK_LENGTH = 5;         // px, outside the frame
constexpr int LABEL_GAP = 3;           // px between tick and label
constexpr int MIN_X_TICK_SPACING = 40; // px
constexpr int X_LABEL_GAP = 14;        // px of free space between neighbouring x labels
constexpr double Y_TICK_SPACING_LINES = 2.2;
// The widest label the exponent format produces; the left margin reserves it so the data area
// doesn't jump sideways whenever the labels change with the range.
const QString WIDE_LABEL = QStringLiteral("-8.88e-88");

bool is_valid(Range r) {
    if (!std::isfinite(r.lo) || !std::isfinite(r.hi) || !(r.hi > r.lo))
        return false;
    const double span = r.hi - r.lo;
    const double magnitude = std::max(std::fabs(r.lo), std::fabs(r.hi));
    // Narrower than a few ulps the ticks could no longer be told apart.
    return std::isfinite(span) && span > 64.0 * std::numeric_limits<double>::epsilon() * magnitude &&
           span > std::numeric_limits<double>::min();
}

struct Mapping {
    Range x;
    Range y;
    double sx = 1.0; // px per plot unit
    double sy = 1.0;
};

std::optional<Mapping> map_onto(Range x, Range y, int width_px, int height_px, bool locked) {
    const double w = std::max(width_px, 1);
    const double h = std::max(height_px, 1);
    double sx = w / (x.hi - x.lo);
    double sy = h / (y.hi - y.lo);
    if (locked)
        sx = sy = std::min(sx, sy);
    if (!std::isfinite(sx) || !std::isfinite(sy) || !(sx > 0.0) || !(sy > 0.0))
        return std::nullopt;
    // Centres taken as lo + span/2 so that ranges near the double limit don't overflow.
    const double cx = x.lo + (x.hi - x.lo) / 2.0;
    const double cy = y.lo + (y.hi - y.lo) / 2.0;
    Mapping m{{cx - w / (2.0 * sx), cx + w / (2.0 * sx)}, {cy - h / (2.0 * sy), cy + h / (2.0 * sy)}, sx, sy};
    if (!is_valid(m.x) || !is_valid(m.y))
        return std::nullopt;
    return m;
}
} // namespace

PlotArea::PlotArea(const QString& title, QWidget* parent)
    : QWidget(parent), title_(title), scene_(new QGraphicsScene(this)),
      canvas_(new PlotCanvas(scene_, this)) {
    QFont tick_font = font();
    tick_font.setPointSizeF(10.0);
    setFont(tick_font);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, defaults().background);
    pal.setColor(QPalette::WindowText, defaults().foreground);
    setPalette(pal);

    // A handful of items that move every tick: a spatial index would cost more than it saves.
    scene_->setItemIndexMethod(QGraphicsScene::NoIndex);
    auto* root = new QGraphicsRectItem();
    root->setPen(Qt::NoPen);
    root->setFlag(QGraphicsItem::ItemHasNoContents);
    scene_->addItem(root);
    root_ = root;
    left_margin_ = fontMetrics().horizontalAdvance(WIDE_LABEL) + TICK_LENGTH + LABEL_GAP + PAD;
    relayout();
}

void PlotArea::set_title(const QString& title) {
    title_ = title;
    title_width_ = -1.0;
    update();
}

void PlotArea::set_aspect_locked(bool locked) {
    aspect_locked_ = locked;
    relayout();
}

void PlotArea::show_grid(bool x, bool y, double opacity) {
    grid_x_ = x;
    grid_y_ = y;
    grid_opacity_ = std::isfinite(opacity) ? std::clamp(opacity, 0.0, 1.0) : 0.0;
    relayout();
}

void PlotArea::set_range(Range x, Range y) {
    if (x == requested_x_ && y == requested_y_)
        return; // the common per-tick case: nothing to redraw
    if (!is_valid(x) || !is_valid(y))
        return;
    const Range previous_x = requested_x_;
    const Range previous_y = requested_y_;
    requested_x_ = x;
    requested_y_ = y;
    if (!map_onto(x, y, data_rect().width(), data_rect().height(), aspect_locked_)) {
        requested_x_ = previous_x;
        requested_y_ = previous_y;
        return;
    }
    relayout();
}

void PlotArea::add_item(QGraphicsItem* item) {
    item->setParentItem(root_);
}

InfiniteLine* PlotArea::add_line(Qt::Orientation orientation, double position, const QPen& pen) {
    auto* line = new InfiniteLine(orientation, position, pen);
    add_item(line);
    return line;
}

QPointF PlotArea::map_to_widget(QPointF plot_point) const {
    return QPointF(data_rect().topLeft()) + plot_to_scene_.map(plot_point);
}

QRect PlotArea::data_rect() const {
    return canvas_->geometry();
}

int PlotArea::title_height() const {
    QFont title_font = font();
    title_font.setBold(true);
    title_font.setPointSizeF(font().pointSizeF() * 1.2);
    return QFontMetrics(title_font).height() + 2 * PAD;
}

int PlotArea::label_height() const {
    return fontMetrics().height();
}

const PlotArea::LabelWidth& PlotArea::measured(const QString& label) const {
    if (const auto found = label_widths_.constFind(label); found != label_widths_.constEnd())
        return *found;
    // Labels of ranges long gone are dropped now and then; a few hundred cover the usual ranges.
    constexpr qsizetype MAX_REMEMBERED = 512;
    if (label_widths_.size() >= MAX_REMEMBERED)
        label_widths_.clear();
    const LabelWidth width{fontMetrics().horizontalAdvance(label),
                           QFontMetricsF(font()).horizontalAdvance(label)};
    return *label_widths_.insert(label, width);
}

int PlotArea::label_width(const QString& label) const {
    return measured(label).px;
}

qreal PlotArea::exact_label_width(const QString& label) const {
    return measured(label).exact;
}

QSize PlotArea::minimumSizeHint() const {
    const int reserve = label_width(WIDE_LABEL);
    return {left_margin_ + reserve / 2 + PAD + 120,
            title_height() + label_height() + TICK_LENGTH + 2 * PAD + 120};
}

void PlotArea::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    relayout();
}

Ticks PlotArea::fitting_ticks(Range range, double pixels_per_unit, bool horizontal) const {
    const QFontMetrics fm = fontMetrics();
    const double min_px = horizontal ? MIN_X_TICK_SPACING : Y_TICK_SPACING_LINES * fm.height();
    double step = nice_step(min_px / pixels_per_unit);
    Ticks ticks = ticks_for(range.lo, range.hi, step);
    // Longer labels need wider spacing; each round at least doubles the step, so this ends quickly.
    for (int round = 0; horizontal && round < 16 && step > 0.0; ++round) {
        int widest = 0;
        for (const QString& label : ticks.labels)
            widest = std::max(widest, label_width(label));
        if (widest + X_LABEL_GAP <= step * pixels_per_unit)
            break;
        step = next_nice_step(step);
        ticks = ticks_for(range.lo, range.hi, step);
    }
    return ticks;
}

void PlotArea::relayout() {
    const int reserve = label_width(WIDE_LABEL); // remembered: the plot is laid out on most refreshes
    const int top = title_height();
    const int bottom = TICK_LENGTH + LABEL_GAP + label_height() + PAD;
    const int right = reserve / 2 + PAD;
    const int min_left = reserve + TICK_LENGTH + LABEL_GAP + PAD;

    std::optional<Mapping> mapping;
    int left = std::max(left_margin_, min_left);
    // The y labels decide the left margin, which decides the width and so the ranges: two rounds settle it.
    for (int round = 0; round < 3; ++round) {
        mapping = map_onto(requested_x_, requested_y_, width() - left - right, height() - top - bottom,
                           aspect_locked_);
        if (!mapping)
            return; // keep showing what was there
        y_ticks_ = fitting_ticks(mapping->y, mapping->sy, false);
        int widest = 0;
        for (const QString& label : y_ticks_.labels)
            widest = std::max(widest, label_width(label));
        const int needed = std::max(widest, reserve) + TICK_LENGTH + LABEL_GAP + PAD;
        if (needed <= left)
            break;
        left = needed;
    }
    left_margin_ = left;
    shown_x_ = mapping->x;
    shown_y_ = mapping->y;
    x_ticks_ = fitting_ticks(mapping->x, mapping->sx, true);
    if (aspect_locked_ && x_ticks_.step != y_ticks_.step) {
        // Equal units deserve equal grid squares: both axes take the coarser step.
        const double step = std::max(x_ticks_.step, y_ticks_.step);
        x_ticks_ = ticks_for(mapping->x.lo, mapping->x.hi, step);
        y_ticks_ = ticks_for(mapping->y.lo, mapping->y.hi, step);
    }

    const QRect area(left, top, std::max(width() - left - right, 1), std::max(height() - top - bottom, 1));
    canvas_->setGeometry(area);
    scene_->setSceneRect(0, 0, area.width(), area.height());
    plot_to_scene_ = QTransform(mapping->sx, 0.0, 0.0, -mapping->sy, -shown_x_.lo * mapping->sx,
                                shown_y_.hi * mapping->sy);
    root_->setTransform(plot_to_scene_);
    Decoration now = decoration_now(area);
    if (now == decoration_)
        return;
    const bool same_area = now.area == decoration_.area;
    decoration_ = std::move(now);
    canvas_->set_grid_frame({plot_to_scene_, x_ticks_, y_ticks_, grid_x_, grid_y_, grid_opacity_});
    if (same_area) {
        // Only ticks and labels moved: the strips left of and below the frame hold all of them, while
        // the title and the frame stay as they are.
        update(QRect(0, 0, area.left() - 1, height()));
        update(QRect(0, area.bottom() + 2, width(), height() - area.bottom() - 2));
        return;
    }
    // The margins only: the canvas repaints its own area.
    update(QRegion(rect()).subtracted(QRegion(area)));
}

PlotArea::Decoration PlotArea::decoration_now(const QRect& area) const {
    Decoration d{area, {}, {}, x_ticks_.labels, y_ticks_.labels};
    for (const double v : x_ticks_.values)
        d.x_px.push_back(static_cast<int>(std::floor(plot_to_scene_.map(QPointF(v, 0.0)).x())));
    for (const double v : y_ticks_.values)
        d.y_px.push_back(static_cast<int>(std::floor(plot_to_scene_.map(QPointF(0.0, v)).y())));
    // Grid settings are part of the picture too.
    d.x_px.push_back(grid_x_ ? 1 : 0);
    d.y_px.push_back(grid_y_ ? static_cast<int>(grid_opacity_ * 1000.0) : -1);
    return d;
}

void PlotArea::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const QRect area = data_rect();
    const QColor fg = defaults().foreground;
    const int line_height = fontMetrics().height();

    QFont title_font = font();
    title_font.setBold(true);
    title_font.setPointSizeF(font().pointSizeF() * 1.2);
    painter.setFont(title_font);
    painter.setPen(fg);
    // Centred in the strip above the data area, as wide as the data area.
    const QFontMetricsF title_metrics(title_font);
    if (title_width_ < 0.0)
        title_width_ = title_metrics.horizontalAdvance(title_);
    const qreal title_width = title_width_;
    const QPointF title_at(area.left() + (area.width() - title_width) / 2.0,
                           (title_height() - title_metrics.height()) / 2.0);
    // Skipped when only the tick strips are repainted; a few pixels around it for the glyphs' overhang.
    const QRect title_box = QRectF(title_at, QSizeF(title_width, title_metrics.height()))
                                .toAlignedRect()
                                .adjusted(-PAD, -PAD, PAD, PAD);
    if (event->region().intersects(title_box))
        painter.drawText(title_at + QPointF(0.0, title_metrics.ascent()), title_);

    painter.setFont(font());
    painter.setPen(QPen(fg, 1.0));
    // The frame just outside the data area, as four one-pixel strips: at 100 % the same pixels as an
    // outlined rectangle, which the raster engine would stroke as a polygon at many times the cost. At a
    // fractional scale each strip covers the one or two whole device pixels its pixel falls on.
    const QRect frame = area.adjusted(-1, -1, 1, 1);
    // Strips outside the repainted region are skipped: the raster engine would clip them away only
    // row by row.
    for (const QRect& strip : {QRect(frame.left(), frame.top(), frame.width(), 1),
                               QRect(frame.left(), frame.bottom(), frame.width(), 1),
                               QRect(frame.left(), frame.top(), 1, frame.height()),
                               QRect(frame.right(), frame.top(), 1, frame.height())}) {
        if (event->region().intersects(strip))
            painter.fillRect(strip, fg);
    }

    // The tick strips were filled with the plain background just before: labels come from pictures.
    const QBrush& fill = palette().brush(QPalette::Window);
    const bool plain = autoFillBackground() && fill.style() == Qt::SolidPattern;
    // The labels are drawn after all the ticks, in one go; they keep clear of the ticks and each other.
    std::vector<LabelStamps::Placed> labels;
    for (std::size_t i = 0;
         i < x_ticks_.values.size() && i < static_cast<std::size_t>(x_ticks_.labels.size()); ++i) {
        const qreal x =
            area.left() + std::floor(plot_to_scene_.map(QPointF(x_ticks_.values[i], 0.0)).x()) + 0.5;
        const qreal y0 = area.bottom() + 1.5;
        fill_vertical_line(painter, x, y0, y0 + TICK_LENGTH, fg);
        const QString& label = x_ticks_.labels[static_cast<qsizetype>(i)];
        const qreal w = exact_label_width(label);
        labels.push_back({QPointF(x - w / 2.0, y0 + TICK_LENGTH + LABEL_GAP), label});
    }
    for (std::size_t i = 0;
         i < y_ticks_.values.size() && i < static_cast<std::size_t>(y_ticks_.labels.size()); ++i) {
        const qreal y =
            area.top() + std::floor(plot_to_scene_.map(QPointF(0.0, y_ticks_.values[i])).y()) + 0.5;
        const qreal x0 = area.left() - 1.5;
        fill_horizontal_line(painter, y, x0 - TICK_LENGTH, x0, fg);
        // Right-aligned against the ticks, centred on the tick line.
        const QString& label = y_ticks_.labels[static_cast<qsizetype>(i)];
        const qreal w = exact_label_width(label);
        labels.push_back({QPointF(x0 - TICK_LENGTH - LABEL_GAP - w, y - line_height / 2.0), label});
    }
    std::vector<std::size_t> by_text(labels.size()); // the labels drawn as text: all, or those left over
    std::iota(by_text.begin(), by_text.end(), std::size_t{0});
    if (plain)
        by_text = label_stamps_.draw(painter, labels, fill.color());
    if (by_text.empty())
        return;
    const qreal ascent = QFontMetricsF(font(), this).ascent();
    for (const std::size_t i : by_text)
        painter.drawText(labels[i].at + QPointF(0.0, ascent), labels[i].label);
}

void PlotArea::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        label_widths_.clear();
        title_width_ = -1.0;
        if (root_ != nullptr) // not while the constructor sets the tick font
            relayout();
    }
}

} // namespace plot
