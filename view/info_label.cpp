#include "info_label.h"

#include "device_pixels.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <optional>

InfoLabel::InfoLabel(QWidget* parent) : QLabel(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    watch_parent();
}

void InfoLabel::watch_parent() {
    if (watched_ == parentWidget())
        return;
    if (watched_ != nullptr)
        watched_->removeEventFilter(this);
    watched_ = parentWidget();
    if (watched_ != nullptr)
        watched_->installEventFilter(this);
}

bool InfoLabel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == watched_) {
        switch (event->type()) {
        case QEvent::Resize:
        case QEvent::PaletteChange:
        case QEvent::StyleChange:
        case QEvent::EnabledChange:
            backdrop_ = QPixmap();
            update();
            break;
        default:
            break;
        }
    }
    return QLabel::eventFilter(watched, event);
}

void InfoLabel::paintEvent(QPaintEvent* event) {
    QWidget* under = parentWidget();
    const qreal ratio = devicePixelRatioF();
    // Taken again on a screen of another pixel ratio too, whatever brought the window there.
    if (under != nullptr && (backdrop_.isNull() || backdrop_ratio_ != ratio)) {
        backdrop_ = QPixmap(size() * ratio);
        backdrop_.setDevicePixelRatio(ratio);
        // At a fractional ratio the label's last device row and column may lie half outside it.
        backdrop_.fill(palette().color(QPalette::Window));
        // The window background and the parent's own painting, without its children (this label).
        under->render(&backdrop_, QPoint(), QRegion(geometry()), QWidget::DrawWindowBackground);
        // Drawn in device pixels from now on: one picture pixel to one device pixel.
        backdrop_.setDevicePixelRatio(1.0);
        backdrop_ratio_ = ratio;
    }
    {
        QPainter painter(this);
        if (!backdrop_.isNull()) {
            // A source rectangle counts the picture's own (device) pixels, not the label's. At ratio 1
            // they are the same and the repainted part alone is copied.
            if (ratio == 1.0)
                painter.drawPixmap(event->rect(), backdrop_, QRectF(event->rect()));
            else
                draw_backdrop_in_device_pixels(painter, event->rect());
        }
        if (draws_like_qlabel()) {
            // QLabel's own painting would lay the text out and shape it anew on every refresh.
            painter.setPen(QPen(palette().brush(foregroundRole()), 1.0));
            const QRegion exposed = event->region();
            if (glyph_lines_.draw(painter, text_area(), text(), font(), this, &exposed))
                return;
        }
    }
    QLabel::paintEvent(event);
}

void InfoLabel::show_text(const QString& new_text) {
    const QString old_text = text();
    if (new_text == old_text)
        return;
    std::optional<QRegion> changed;
    if (isVisible() && updatesEnabled() && draws_like_qlabel())
        changed = glyph_lines_.changed_area(text_area(), old_text, new_text, font());
    if (!changed) {
        setText(new_text);
        return;
    }
    // setText() would mark the whole label for repainting; the changed glyphs are marked instead.
    setAttribute(Qt::WA_UpdatesDisabled, true);
    setText(new_text);
    setAttribute(Qt::WA_UpdatesDisabled, false);
    update(*changed);
}

QRect InfoLabel::text_area() const {
    return contentsRect().adjusted(margin(), margin(), -margin(), -margin());
}

void InfoLabel::draw_backdrop_in_device_pixels(QPainter& painter, const QRect& part) {
    // The label's top left falls where the window's scale puts it, perhaps inside a device pixel: the
    // picture starts at the device pixel the raster engine starts the label's own pixels at, and the
    // repainted part is copied pixel for pixel. The painter's clip keeps it to the repainted region.
    painter.save();
    const std::optional<QTransform> to_device = plot::paint_in_device_pixels(painter);
    if (!to_device || to_device->type() > QTransform::TxScale) {
        painter.restore();
        painter.save();
        painter.scale(1.0 / backdrop_ratio_, 1.0 / backdrop_ratio_);
        painter.drawPixmap(QPointF(), backdrop_);
        painter.restore();
        return;
    }
    const QPointF origin = to_device->map(QPointF());
    const QPoint at(qRound(origin.x()), qRound(origin.y()));
    const QRect source = to_device->mapRect(QRectF(part)).toAlignedRect().translated(-at) & backdrop_.rect();
    // In bands: a changed line near the top and one near the bottom make a part as tall as the label.
    for (int top = source.top(); top <= source.bottom(); top += plot::ROWS_PER_COPY) {
        const QRect band(source.left(), top, source.width(),
                         std::min(plot::ROWS_PER_COPY, source.bottom() + 1 - top));
        painter.drawPixmap(at + band.topLeft(), backdrop_, band);
    }
    painter.restore();
}

bool InfoLabel::draws_like_qlabel() const {
    // The case in which QLabel draws its text with drawText(contentsRect less margin, left | top):
    // plain text, no frame, no indent, enabled, left to right, no selection or links.
    return isEnabled() && frameWidth() == 0 && indent() <= 0 && layoutDirection() == Qt::LeftToRight &&
           alignment() == (Qt::AlignLeft | Qt::AlignTop) && textFormat() != Qt::RichText &&
           textFormat() != Qt::MarkdownText && textInteractionFlags() == Qt::LinksAccessibleByMouse &&
           !hasSelectedText() && buddy() == nullptr && pixmap().isNull() && movie() == nullptr;
}

void InfoLabel::resizeEvent(QResizeEvent* event) {
    backdrop_ = QPixmap();
    QLabel::resizeEvent(event);
}

void InfoLabel::moveEvent(QMoveEvent* event) {
    backdrop_ = QPixmap();
    // The label paints itself opaquely, so Qt would move its old pixels along with it; they show what
    // lay beneath the old place, so it is painted anew.
    update();
    QLabel::moveEvent(event);
}

void InfoLabel::changeEvent(QEvent* event) {
    switch (event->type()) {
    case QEvent::PaletteChange:
    case QEvent::StyleChange:
    case QEvent::EnabledChange:
    case QEvent::ParentChange:
        backdrop_ = QPixmap();
        watch_parent();
        break;
    default:
        break;
    }
    QLabel::changeEvent(event);
}
