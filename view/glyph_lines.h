#pragma once
// Lines of plain text drawn from glyphs looked up once per character.

#include <QFont>
#include <QHash>
#include <QRawFont>
#include <QRect>
#include <QString>

class QPainter;
class QPaintDevice;

/// Draws lines of plain text top-left aligned in a rectangle with the same pixels as
/// QPainter::drawText(rect, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text) gives when no line
/// wraps, but without laying the text out and shaping it anew: each character's glyph and advance are
/// looked up once. A text rewritten on every refresh then costs little more than its pixels.
/// Before it is first used for a font, a sample is drawn both ways and compared; where they differ
/// (a font with kerning, say) draw() always declines. GUI thread.
class GlyphLines {
public:
    /// Draws `text` ('\n' between lines) with the painter's pen, for `device` (not null); the painter's
    /// transform may only shift by whole pixels, or scale evenly as a scaled display (125 %, 150 %) does,
    /// at any shift. False, with nothing drawn, where the result could differ
    /// from drawText: a character that isn't a plain glyph of the font itself, a line that wraps or touches
    /// the rectangle's right edge, text below the rectangle, or a font that failed the comparison.
    [[nodiscard]] bool draw(QPainter& painter, const QRect& rect, const QString& text, const QFont& font,
                            QPaintDevice* device);

private:
    struct Glyph {
        quint32 index = 0;
        qreal advance = 0.0;
        bool usable = false;
    };
    [[nodiscard]] bool draw_lines(QPainter& painter, const QRect& rect, const QString& text);
    [[nodiscard]] Glyph glyph(QChar c);
    void prepare(const QFont& font, QPaintDevice* device, qreal ratio);

    QFont font_;
    QPaintDevice* device_ = nullptr;
    int dpi_ = 0;       ///< the device's resolution that the glyphs were looked up for
    qreal ratio_ = 1.0; ///< the painter's scale that the comparison with drawText was made at
    bool prepared_ = false;
    bool matches_drawtext_ = false;
    QRawFont raw_font_;
    qreal ascent_ = 0.0;
    qreal line_height_ = 0.0;
    QHash<char16_t, Glyph> glyphs_;
};
