#include "label_stamps.h"

#include <QFontMetricsF>
#include <QPaintEngine>
#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace plot {
namespace {
constexpr int MARGIN = 4;           // px around the text's box that a glyph may reach into
constexpr qsizetype MAX_KEPT = 256; // labels of ranges long gone are dropped now and then
constexpr QRgb OPAQUE = 0xff000000u;

// The image the painter's pixels go to, where drawing a kept picture there is an exact copy.
const QImage* copy_target(const QPainter& painter) {
    const QPaintEngine* engine = painter.paintEngine();
    if (engine == nullptr || engine->paintDevice() == nullptr ||
        engine->paintDevice()->devType() != QInternal::Image)
        return nullptr;
    const auto* image = static_cast<const QImage*>(engine->paintDevice());
    if (image->format() != QImage::Format_RGB32 && image->format() != QImage::Format_ARGB32_Premultiplied)
        return nullptr;
    if (image->devicePixelRatio() != 1.0)
        return nullptr;
    const QTransform& shift = painter.deviceTransform();
    if (shift.type() > QTransform::TxTranslate || shift.dx() != std::floor(shift.dx()) ||
        shift.dy() != std::floor(shift.dy()))
        return nullptr;
    return image;
}
} // namespace

bool LabelStamps::draw(QPainter& painter, const QPointF& at, const QString& label, const QColor& background) {
    const QImage* target = copy_target(painter);
    const QPen& pen = painter.pen();
    if (target == nullptr || pen.style() == Qt::NoPen || pen.brush().style() != Qt::SolidPattern ||
        pen.color().alpha() != 255 || background.alpha() != 255 || painter.opacity() != 1.0 ||
        painter.compositionMode() != QPainter::CompositionMode_SourceOver || !std::isfinite(at.x()) ||
        !std::isfinite(at.y()) || std::fabs(at.x()) > 1e6 || std::fabs(at.y()) > 1e6)
        return false;

    Look look{target->format(),
              painter.font(),
              pen.color(),
              background,
              painter.renderHints(),
              painter.device()->logicalDpiX(),
              painter.device()->logicalDpiY()};
    if (!(look == look_)) {
        look_ = std::move(look);
        stamps_.clear();
    }
    const QPointF corner(std::floor(at.x()), std::floor(at.y()));
    const QPointF fraction = at - corner;
    const Key key{label, fraction.x(), fraction.y()};
    auto found = stamps_.constFind(key);
    if (found == stamps_.constEnd()) {
        if (stamps_.size() >= MAX_KEPT)
            stamps_.clear();
        // The text's box in the painter's font on its device.
        const QFontMetricsF metrics(look_.font, painter.device());
        const QSizeF box(metrics.horizontalAdvance(label), metrics.height());
        found = stamps_.insert(key, make_stamp(look_, fraction, box, label));
    }
    if (!found->usable)
        return false;
    if (!found->ink.isNull())
        painter.drawImage(corner.toPoint() + found->offset, found->ink);
    return true;
}

LabelStamps::Stamp LabelStamps::make_stamp(const Look& look, const QPointF& fraction, const QSizeF& box,
                                           const QString& label) {
    if (!std::isfinite(box.width()) || !std::isfinite(box.height()) || box.width() > 4096.0 ||
        box.height() > 4096.0)
        return {};
    const int width = static_cast<int>(std::ceil(box.width())) + 2 * MARGIN + 1;
    const int height = static_cast<int>(std::ceil(box.height())) + 2 * MARGIN + 1;
    QImage picture(width, height, look.format);
    // The device's resolution: the font takes the same pixel size as on the window.
    picture.setDotsPerMeterX(std::lround(look.dpi_x / 0.0254));
    picture.setDotsPerMeterY(std::lround(look.dpi_y / 0.0254));
    picture.fill(look.background);
    {
        QPainter p(&picture);
        p.setRenderHints(look.hints);
        p.setFont(look.font);
        p.setPen(QPen(look.pen, 1.0));
        p.drawText(QPointF(MARGIN, MARGIN + QFontMetricsF(look.font, &picture).ascent()) + fraction, label);
    }

    const QRgb plain = reinterpret_cast<const QRgb*>(picture.constScanLine(0))[0];
    QImage ink(width, height, QImage::Format_ARGB32_Premultiplied);
    QRect inked;
    for (int y = 0; y < height; ++y) {
        const auto* from = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        auto* to = reinterpret_cast<QRgb*>(ink.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const QRgb pixel = from[x];
            if (pixel == plain) {
                to[x] = 0;
                continue;
            }
            // Anything but opaque ink over the opaque background, or ink reaching the picture's edge
            // where it may have been cut off: left to drawText.
            if ((pixel & OPAQUE) != OPAQUE || x == 0 || y == 0 || x == width - 1 || y == height - 1)
                return {};
            to[x] = pixel;
            inked |= QRect(x, y, 1, 1);
        }
    }
    Stamp stamp;
    stamp.usable = true;
    if (!inked.isEmpty()) {
        stamp.ink = ink.copy(inked);
        stamp.offset = inked.topLeft() - QPoint(MARGIN, MARGIN);
    }
    return stamp;
}

} // namespace plot
