#pragma once
// Lines of plain text drawn from glyphs looked up once per character.

#include <QFont>
#include <QHash>
#include <QRawFont>
#include <QRect>
#include <QRegion>
#include <QString>

#include <array>
#include <cstddef>
#include <optional>
#include <vector>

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
    /// Where `only` is given, glyphs whose ink lies wholly outside it are left out: a partial repaint,
    /// clipped to it, then costs what its glyphs cost.
    [[nodiscard]] bool draw(QPainter& painter, const QRect& rect, const QString& text, const QFont& font,
                            QPaintDevice* device, const QRegion* only = nullptr);

    /// Where the pixels of `before` and of `after` differ, each drawn by draw() into `rect` as last
    /// prepared: in each line, the ink of every glyph from the first that differs on, in both texts,
    /// with a margin for antialiasing and for rounding to device pixels. Empty for equal texts. None
    /// where that can't be told: the last draw() declined, `font` isn't the one it drew with, or draw()
    /// would decline one of the texts; the whole text must then be repainted.
    [[nodiscard]] std::optional<QRegion> changed_area(const QRect& rect, const QString& before,
                                                      const QString& after, const QFont& font);

private:
    struct Glyph {
        quint32 index = 0;
        qreal advance = 0.0;
        QRectF ink; ///< the glyph's drawn pixels, from its origin on the baseline
        bool usable = false;
    };
    /// A glyph where draw() puts it, relative to the rectangle's top left.
    struct Placed {
        quint32 index = 0;
        QPointF position;
        QRectF ink;
    };
    /// The glyphs of a text line by line where draw() puts them in a rectangle.
    struct Layout {
        QString text;
        QRect rect;
        bool drawable = false;         ///< false where draw() declines
        std::vector<Placed> glyphs;    ///< all lines' glyphs, in order
        std::vector<std::size_t> ends; ///< where each line's glyphs end in glyphs
    };
    /// The layout of `text` in `rect`, kept for the last two texts: a refresh lays out the text shown
    /// and the new one to compare them, and then draws the new one.
    [[nodiscard]] const Layout& layout(const QRect& rect, const QString& text);
    void lay_out(Layout& layout);
    [[nodiscard]] bool draw_lines(QPainter& painter, const QRect& rect, const QString& text,
                                  const QRegion* only = nullptr);
    [[nodiscard]] Glyph glyph(QChar c);
    void prepare(const QFont& font, QPaintDevice* device, qreal ratio);

    QFont font_;
    QPaintDevice* device_ = nullptr;
    int dpi_ = 0;       ///< the device's resolution that the glyphs were looked up for
    qreal ratio_ = 1.0; ///< the painter's scale that the comparison with drawText was made at
    bool prepared_ = false;
    bool matches_drawtext_ = false;
    bool last_drawn_ = false; ///< whether the last draw() drew
    QRawFont raw_font_;
    qreal ascent_ = 0.0;
    qreal line_height_ = 0.0;
    QHash<char16_t, Glyph> glyphs_;
    std::array<Layout, 2> layouts_;
    std::size_t recent_ = 0; ///< the layout last asked for
};
