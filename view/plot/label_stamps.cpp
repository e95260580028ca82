#include "label_stamps.h"

#include <QFontMetricsF>
#include <QPaintEngine>
#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace plot {
namespace {
constexpr int MARGIN = 4;           // px around the text's box that a glyph may reach into
constexpr qsizetype MAX_KEPT = 256; // labels of ranges long gone are dropped now and then
constexpr QRgb OPAQUE = 0xff000000u;

// The image the painter's pixels go to, where drawing a kept picture there is an exact copy: painting
// that shifts by whole pixels, or that scales evenly by the image's pixel ratio (a display at 125 % or
// 150 %), the pictures then being made in device pixels.
const QImage* copy_target(const QPainter& painter) {
    const QPaintEngine* engine = painter.paintEngine();
    if (engine == nullptr || engine->paintDevice() == nullptr ||
        engine->paintDevice()->devType() != QInternal::Image)
        return nullptr;
    const auto* image = static_cast<const QImage*>(engine->paintDevice());
    if (image->format() != QImage::Format_RGB32 && image->format() != QImage::Format_ARGB32_Premultiplied)
        return nullptr;
    const QTransform& to_device = painter.deviceTransform();
    if (image->devicePixelRatio() == 1.0) {
        if (to_device.type() > QTransform::TxTranslate || to_device.dx() != std::floor(to_device.dx()) ||
            to_device.dy() != std::floor(to_device.dy()))
            return nullptr;
        return image;
    }
    if (to_device.type() > QTransform::TxScale || to_device.m11() != image->devicePixelRatio() ||
        to_device.m22() != image->devicePixelRatio())
        return nullptr;
    return image;
}
} // namespace

bool LabelStamps::draw(QPainter& painter, const QPointF& at, const QString& label, const QColor& background) {
    return draw(painter, {{at, label}}, background).empty();
}

std::vector<std::size_t> LabelStamps::draw(QPainter& painter, const std::vector<Placed>& labels,
                                           const QColor& background) {
    std::vector<std::size_t> not_drawn;
    const QImage* target = copy_target(painter);
    const QPen& pen = painter.pen();
    if (target == nullptr || pen.style() == Qt::NoPen || pen.brush().style() != Qt::SolidPattern ||
        pen.color().alpha() != 255 || background.alpha() != 255 || painter.opacity() != 1.0 ||
        painter.compositionMode() != QPainter::CompositionMode_SourceOver) {
        not_drawn.resize(labels.size());
        std::iota(not_drawn.begin(), not_drawn.end(), std::size_t{0});
        return not_drawn;
    }

    // What the labels share is looked up once: on a scaled display the device's resolution and the
    // switch to device pixels cost more than copying a label.
    const QTransform to_device = painter.deviceTransform();
    const qreal ratio = target->devicePixelRatio();
    Look look{target->format(),
              painter.font(),
              pen.color(),
              background,
              painter.renderHints(),
              painter.device()->logicalDpiX(),
              painter.device()->logicalDpiY(),
              ratio};
    if (!(look == look_)) {
        look_ = std::move(look);
        stamps_.clear();
    }
    std::vector<std::pair<QPoint, QImage>> copies; // where each picture goes, in the device's pixels
    for (std::size_t i = 0; i < labels.size(); ++i) {
        const auto& [at, label] = labels[i];
        if (!std::isfinite(at.x()) || !std::isfinite(at.y()) || std::fabs(at.x()) > 1e6 ||
            std::fabs(at.y()) > 1e6) {
            not_drawn.push_back(i);
            continue;
        }
        // Unscaled, the painter's pixels are the device's; scaled, the label's place on the device
        // decides its pixels, and the picture is copied there in device pixels.
        const QPointF place = ratio == 1.0 ? at : to_device.map(at);
        const QPointF corner(std::floor(place.x()), std::floor(place.y()));
        const QPointF fraction = place - corner;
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
            not_drawn.push_back(i);
        else if (!found->ink.isNull())
            copies.emplace_back(corner.toPoint() + found->offset, found->ink);
    }
    if (copies.empty())
        return not_drawn;
    // Scaled, painted in device pixels: the world transform that undoes the rest of the way to the device.
    const QTransform world = painter.worldTransform();
    if (ratio != 1.0)
        painter.setWorldTransform(to_device.inverted() * world);
    for (const auto& [at, ink] : copies)
        painter.drawImage(at, ink);
    if (ratio != 1.0)
        painter.setWorldTransform(world);
    return not_drawn;
}

LabelStamps::Stamp LabelStamps::make_stamp(const Look& look, const QPointF& fraction, const QSizeF& box,
                                           const QString& label) {
    if (!std::isfinite(box.width()) || !std::isfinite(box.height()) || box.width() > 4096.0 ||
        box.height() > 4096.0)
        return {};
    // In device pixels: the text's box scaled by the ratio, with room for glyphs reaching beyond it.
    const int width = static_cast<int>(std::ceil(box.width() * look.ratio)) + 2 * MARGIN + 1;
    const int height = static_cast<int>(std::ceil(box.height() * look.ratio)) + 2 * MARGIN + 1;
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
        const qreal ascent = QFontMetricsF(look.font, &picture).ascent();
        if (look.ratio == 1.0) {
            p.drawText(QPointF(MARGIN, MARGIN + ascent) + fraction, label);
        } else {
            // The window's scale, with the label's top left on the same place below a device pixel.
            p.setWorldTransform(
                QTransform(look.ratio, 0.0, 0.0, look.ratio, MARGIN + fraction.x(), MARGIN + fraction.y()));
            p.drawText(QPointF(0.0, ascent), label);
        }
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
