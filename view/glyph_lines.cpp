#include "glyph_lines.h"

#include <QGlyphRun>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {
// Characters whose glyph never depends on its neighbours in a left-to-right line of one font.
bool is_plain(QChar c) {
    if (c.unicode() < 0x20 || c.unicode() == 0x7f || c.isSurrogate() || c.isMark() || c == u'<')
        return false; // '<' could make a label take the text as rich text
    switch (c.direction()) {
    case QChar::DirL:
    case QChar::DirEN:
    case QChar::DirES:
    case QChar::DirET:
    case QChar::DirCS:
    case QChar::DirON:
    case QChar::DirWS:
        return true;
    default:
        return false;
    }
}

// A sample with every character a plane's text box usually shows, on lines of different widths.
const QString SAMPLE =
    QStringLiteral("class = Class 10 out of class\naxial strain = -1.23457e+06\n"
                   "bending mom = 0123456789 nan inf\nphi = -45.0\u00B0\n%bending = 7.07%");
} // namespace

bool GlyphLines::draw(QPainter& painter, const QRect& rect, const QString& text, const QFont& font,
                      QPaintDevice* device, const QRegion* only) {
    last_drawn_ = false;
    // Unscaled painting at whole-pixel offsets, or painting scaled evenly (a display at 125 % or 150 %):
    // the glyphs are placed where drawText places them, and the transform takes both alike to the device.
    const QTransform& to_device = painter.deviceTransform();
    qreal ratio = 1.0;
    if (to_device.type() <= QTransform::TxTranslate) {
        if (to_device.dx() != std::floor(to_device.dx()) || to_device.dy() != std::floor(to_device.dy()))
            return false;
    } else if (to_device.type() == QTransform::TxScale && to_device.m11() == to_device.m22() &&
               to_device.m11() > 0.0) {
        ratio = to_device.m11();
    } else {
        return false;
    }
    if (!prepared_ || device != device_ || device->logicalDpiY() != dpi_ || font != font_ || ratio != ratio_)
        prepare(font, device, ratio);
    last_drawn_ = matches_drawtext_ && draw_lines(painter, rect, text, only);
    return last_drawn_;
}

void GlyphLines::prepare(const QFont& font, QPaintDevice* device, qreal ratio) {
    font_ = font;
    device_ = device;
    dpi_ = device->logicalDpiY();
    ratio_ = ratio;
    prepared_ = true;
    matches_drawtext_ = false;
    glyphs_.clear();
    for (Layout& kept : layouts_)
        kept = Layout();
    raw_font_ = QRawFont::fromFont(font);
    const QFontMetricsF metrics(font, device);
    ascent_ = metrics.ascent();
    line_height_ = metrics.height();
    if (!raw_font_.isValid() || metrics.leading() != 0.0)
        return;

    // The sample drawn both ways, at the painter's scale, must give the same pixels.
    const QRect box(0, 0, 400, 100);
    QImage expected(box.size() * ratio, QImage::Format_RGB32);
    expected.setDevicePixelRatio(ratio);
    expected.fill(Qt::white);
    // Fonts are sized for the device's resolution: the sample takes the same.
    expected.setDotsPerMeterX(qRound(device->logicalDpiX() / 0.0254));
    expected.setDotsPerMeterY(qRound(device->logicalDpiY() / 0.0254));
    QImage ours = expected;
    {
        QPainter p(&expected);
        p.setFont(font);
        p.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap | Qt::TextForceLeftToRight, SAMPLE);
    }
    matches_drawtext_ = true; // for the trial itself
    bool drawn = false;
    {
        QPainter p(&ours);
        p.setFont(font);
        drawn = draw_lines(p, box, SAMPLE);
    }
    matches_drawtext_ = drawn && ours == expected;
}

GlyphLines::Glyph GlyphLines::glyph(QChar c) {
    if (const auto found = glyphs_.constFind(c.unicode()); found != glyphs_.constEnd())
        return *found;
    Glyph g;
    if (is_plain(c)) {
        QTextLayout layout(QString(c), font_, device_);
        layout.beginLayout();
        const QTextLine line = layout.createLine();
        layout.endLayout();
        const QList<QGlyphRun> runs = layout.glyphRuns();
        if (line.isValid() && runs.size() == 1 && runs.front().glyphIndexes().size() == 1 &&
            runs.front().rawFont() == raw_font_) {
            const quint32 index = runs.front().glyphIndexes().front();
            g = {index, line.horizontalAdvance(), raw_font_.boundingRect(index), true};
        }
    }
    return *glyphs_.insert(c.unicode(), g);
}

const GlyphLines::Layout& GlyphLines::layout(const QRect& rect, const QString& text) {
    for (std::size_t i = 0; i < layouts_.size(); ++i) {
        if (layouts_[i].rect == rect && layouts_[i].text == text) {
            recent_ = i;
            return layouts_[i];
        }
    }
    recent_ = 1 - recent_;
    Layout& fresh = layouts_[recent_];
    fresh.text = text;
    fresh.rect = rect;
    lay_out(fresh);
    return fresh;
}

void GlyphLines::lay_out(Layout& layout) {
    const QString& text = layout.text;
    const QRect& rect = layout.rect;
    layout.glyphs.clear();
    layout.ends.clear();
    layout.drawable = false;
    if (text.isEmpty()) {
        layout.drawable = true; // nothing to draw
        return;
    }
    qreal top = 0.0; // as drawText places lines: each on a whole pixel below the previous one
    qreal x = 0.0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == u'\n') {
            // A line reaching the right edge might wrap or be clipped there: left to drawText.
            if (x >= rect.width() - 1)
                return;
            top = std::ceil(top) + line_height_;
            // drawText lays out no further line once one reaches the bottom.
            if (top > rect.height() || (top == rect.height() && i < text.size()))
                return;
            x = 0.0;
            layout.ends.push_back(layout.glyphs.size());
            continue;
        }
        const Glyph g = glyph(text[i]);
        if (!g.usable)
            return;
        const QPointF position(x, std::ceil(top) + ascent_);
        layout.glyphs.push_back({g.index, position, g.ink.translated(position)});
        x += g.advance;
    }
    layout.drawable = true;
}

namespace {
// Around a glyph's ink: its antialiased edge, and the rounding of a logical rectangle to device pixels
// on a scaled display.
constexpr qreal INK_MARGIN = 2.0;

QRect padded(const QRectF& ink, const QPoint& origin) {
    return ink.adjusted(-INK_MARGIN, -INK_MARGIN, INK_MARGIN, INK_MARGIN).toAlignedRect().translated(origin);
}
} // namespace

bool GlyphLines::draw_lines(QPainter& painter, const QRect& rect, const QString& text, const QRegion* only) {
    // Glyphs and positions of all lines first: nothing is drawn unless all of it can be.
    const Layout& lines = layout(rect, text);
    if (!lines.drawable)
        return false;
    QList<quint32> indexes;
    QList<QPointF> positions;
    indexes.reserve(static_cast<qsizetype>(lines.glyphs.size()));
    positions.reserve(static_cast<qsizetype>(lines.glyphs.size()));
    for (const Placed& g : lines.glyphs) {
        if (only != nullptr && !only->intersects(padded(g.ink, rect.topLeft())))
            continue;
        indexes.push_back(g.index);
        positions.push_back(g.position);
    }
    if (indexes.isEmpty())
        return true;
    QGlyphRun run;
    run.setRawFont(raw_font_);
    run.setGlyphIndexes(indexes);
    run.setPositions(positions);
    painter.drawGlyphRun(rect.topLeft(), run);
    return true;
}

std::optional<QRegion> GlyphLines::changed_area(const QRect& rect, const QString& before,
                                                const QString& after, const QFont& font) {
    if (!last_drawn_ || font != font_)
        return std::nullopt;
    const Layout& was = layout(rect, before);
    const Layout& is = layout(rect, after);
    if (!was.drawable || !is.drawable)
        return std::nullopt;
    QRegion area;
    const std::size_t line_count = std::max(was.ends.size(), is.ends.size());
    for (std::size_t l = 0; l < line_count; ++l) {
        // A line's glyphs [from, to) in each text; a line only one text has is empty in the other.
        const auto range = [l](const Layout& text) {
            if (l >= text.ends.size())
                return std::pair<std::size_t, std::size_t>{text.glyphs.size(), text.glyphs.size()};
            return std::pair<std::size_t, std::size_t>{l == 0 ? 0 : text.ends[l - 1], text.ends[l]};
        };
        const auto [was_from, was_to] = range(was);
        const auto [is_from, is_to] = range(is);
        // Glyphs of one line are placed by the advances of those before them alone: up to the first that
        // differs, both lines are drawn alike.
        std::size_t same = 0;
        while (was_from + same < was_to && is_from + same < is_to &&
               was.glyphs[was_from + same].index == is.glyphs[is_from + same].index &&
               was.glyphs[was_from + same].position == is.glyphs[is_from + same].position)
            ++same;
        QRectF ink;
        for (std::size_t i = was_from + same; i < was_to; ++i)
            ink |= was.glyphs[i].ink;
        for (std::size_t i = is_from + same; i < is_to; ++i)
            ink |= is.glyphs[i].ink;
        if (!ink.isNull())
            area += padded(ink, rect.topLeft());
    }
    return area;
}
