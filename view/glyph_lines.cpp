#include "glyph_lines.h"

#include <QGlyphRun>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QTextLayout>

#include <cmath>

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
                      QPaintDevice* device) {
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
    return matches_drawtext_ && draw_lines(painter, rect, text);
}

void GlyphLines::prepare(const QFont& font, QPaintDevice* device, qreal ratio) {
    font_ = font;
    device_ = device;
    dpi_ = device->logicalDpiY();
    ratio_ = ratio;
    prepared_ = true;
    matches_drawtext_ = false;
    glyphs_.clear();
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
            g = {runs.front().glyphIndexes().front(), line.horizontalAdvance(), true};
        }
    }
    return *glyphs_.insert(c.unicode(), g);
}

bool GlyphLines::draw_lines(QPainter& painter, const QRect& rect, const QString& text) {
    if (text.isEmpty())
        return true;
    // Glyphs and positions of all lines first: nothing is drawn unless all of it can be.
    QList<quint32> indexes;
    QList<QPointF> positions;
    indexes.reserve(text.size());
    positions.reserve(text.size());
    qreal top = 0.0; // as drawText places lines: each on a whole pixel below the previous one
    qreal x = 0.0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == u'\n') {
            // A line reaching the right edge might wrap or be clipped there: left to drawText.
            if (x >= rect.width() - 1)
                return false;
            top = std::ceil(top) + line_height_;
            // drawText lays out no further line once one reaches the bottom.
            if (top > rect.height() || (top == rect.height() && i < text.size()))
                return false;
            x = 0.0;
            continue;
        }
        const Glyph g = glyph(text[i]);
        if (!g.usable)
            return false;
        indexes.push_back(g.index);
        positions.push_back(QPointF(x, std::ceil(top) + ascent_));
        x += g.advance;
    }
    QGlyphRun run;
    run.setRawFont(raw_font_);
    run.setGlyphIndexes(indexes);
    run.setPositions(positions);
    painter.drawGlyphRun(rect.topLeft(), run);
    return true;
}
