#pragma once
// The text box of a plane, which is rewritten on every refresh.

#include "glyph_lines.h"

#include <QHash>
#include <QLabel>
#include <QPixmap>
#include <QString>

/// Heights a fixed-width info label needs for its texts, remembered per text shape (the text with its
/// digits made 0s, which wraps alike in a text font).
struct LabelHeights {
    int width = -1;     ///< label width, px, that the heights hold for
    QString last_shape; ///< shape of the text the label was last sized for
    QHash<QString, int> by_shape;
};

/// A QLabel that paints what lies beneath it itself, from a picture of its parent taken once per
/// size and position. Labels are transparent, so a new text would otherwise make Qt repaint the
/// parent group box's styled frame under it on every refresh, which costs more than the text.
/// GUI thread.
class InfoLabel final : public QLabel {
public:
    explicit InfoLabel(QWidget* parent = nullptr);

    /// Sets the text as setText() does, but repaints only where its pixels change when both the text
    /// shown and the new one are drawn from glyphs: a refresh mostly changes a few digits.
    void show_text(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void changeEvent(QEvent* event) override;
    /// Watches the parent: its resize or new look changes what lies beneath.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watch_parent();
    /// Whether QLabel would draw the text plainly, as GlyphLines can.
    [[nodiscard]] bool draws_like_qlabel() const;
    /// Where QLabel draws the text.
    [[nodiscard]] QRect text_area() const;

    /// Copies the repainted `part` of the backdrop where the label lies on a scaled display.
    void draw_backdrop_in_device_pixels(QPainter& painter, const QRect& part);

    QPixmap backdrop_;           // the parent's pixels under this label, in device pixels; null when it must
                                 // be taken again
    qreal backdrop_ratio_ = 1.0; // the pixel ratio backdrop_ was taken at
    QWidget* watched_ = nullptr; // the parent whose events invalidate the backdrop
    GlyphLines glyph_lines_;     // draws the text; checks itself against QLabel's drawing per font
};

/// Name of the property that holds a text box's usual height in pixels: that of the five lines of a
/// plane's figures, set when the box is built. Only a box grown taller than that (for a long class
/// name) has to be measured again without its fixed height.
inline constexpr char USUAL_HEIGHT_PROPERTY[] = "usual_height";
