#pragma once
// Tick labels kept as pictures of their inked pixels: a new range brings the same labels back at other
// places, and copying a few hundred pixels costs far less than blending each glyph anew.

#include <QColor>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPoint>
#include <QPointF>
#include <QSizeF>
#include <QString>

#include <cstddef>
#include <vector>

namespace plot {

class LabelStamps {
public:
    /// Draws `label` with its top left at `at`, giving exactly the pixels that drawing it with
    /// painter.drawText on the baseline one ascent below `at` gives over a plain `background` fill, from
    /// a picture kept per label, as long as nothing else has been drawn where the label's glyphs fall (the
    /// plot keeps its labels apart from each other and from the ticks). False, with nothing drawn, where that
    /// can't be promised: painting that doesn't go straight into a 32-bit image, either at whole-pixel
    /// offsets or, on a scaled display (125 %, 150 %), scaled by the image's pixel ratio alone (the pictures
    /// are then kept in device pixels, per place below a device pixel), a see-through pen or background,
    /// another composition.
    [[nodiscard]] bool draw(QPainter& painter, const QPointF& at, const QString& label,
                            const QColor& background);

    struct Placed {
        QPointF at;
        QString label;
    };
    /// The same for several labels, in one go; the indices of those not drawn, in order.
    [[nodiscard]] std::vector<std::size_t> draw(QPainter& painter, const std::vector<Placed>& labels,
                                                const QColor& background);

private:
    struct Stamp {
        QImage ink;    // the label's pixels that differ from the background, opaque; the rest transparent
        QPoint offset; // from the label's position rounded down to the picture's top left
        bool usable = false;
    };
    struct Key {
        QString label;
        qreal fraction_x = 0.0; // the position's parts below a pixel, on which the glyphs' pixels depend
        qreal fraction_y = 0.0;
        friend bool operator==(const Key&, const Key&) = default;
        friend size_t qHash(const Key& key, size_t seed = 0) {
            return qHashMulti(seed, key.label, key.fraction_x, key.fraction_y);
        }
    };
    // What every kept picture was drawn with; a change drops them all.
    struct Look {
        QImage::Format format = QImage::Format_Invalid;
        QFont font;
        QColor pen;
        QColor background;
        QPainter::RenderHints hints;
        int dpi_x = 0;
        int dpi_y = 0;
        qreal ratio = 1.0; // device pixels per painter pixel; the pictures count device pixels
        friend bool operator==(const Look&, const Look&) = default;
    };

    /// The label drawn onto the background, `box` being the text's size; not usable where any ink
    /// reaches the picture's edge.
    [[nodiscard]] static Stamp make_stamp(const Look& look, const QPointF& fraction, const QSizeF& box,
                                          const QString& label);

    Look look_;
    QHash<Key, Stamp> stamps_;
};

} // namespace plot
