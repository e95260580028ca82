// Text drawn from glyphs looked up once must give exactly the pixels of drawText, whatever font and
// device resolution it meets after its lookups were made, and must leave scaled painting (a display
// at 150 %) to drawText without drawing anything itself.
#include "case_name.h"
#include "glyph_lines.h"
#include "image_difference.h"

#include <QFont>
#include <QFontInfo>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const QColor PAPER(250, 248, 240);
const QColor INK(20, 20, 20);
const QRect BOX(0, 0, 300, 130); // the text's rectangle, as a label's contents
const QString FIGURES = QStringLiteral(
    "class = Class 3\naxial strain = 2000\nbending mom = 14.1421\nphi = 45.0\u00B0\n%bending = 0.71%");
const QString OTHER_FIGURES = QStringLiteral("class = out of class\naxial strain = -1.23457e+06\nbending mom "
                                             "= 1\nphi = -135.0\u00B0\n%bending = 100.00%");

QFont mono(qreal points) {
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    font.setPointSizeF(points);
    return font;
}

// Paper of the box's size at a pixel ratio and a resolution, the painter shifted by whole pixels as a
// label inside a window is painted.
void prepare(QImage& image, qreal ratio, int dpi) {
    image = QImage((BOX.size() + QSize(8, 6)) * ratio, QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    image.setDotsPerMeterX(qRound(dpi / 0.0254));
    image.setDotsPerMeterY(qRound(dpi / 0.0254));
    image.fill(PAPER);
}

void set_up(QPainter& painter, const QFont& font) {
    painter.translate(5, 3);
    painter.setFont(font);
    painter.setPen(QPen(INK, 1.0));
}

QImage drawn_by_qt(qreal ratio, int dpi, const QFont& font, const QString& text) {
    QImage image;
    prepare(image, ratio, dpi);
    QPainter painter(&image);
    set_up(painter, font);
    painter.drawText(BOX, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text);
    return image;
}

class GlyphLinesTest : public testing::TestWithParam<qreal> {};

TEST_P(GlyphLinesTest, DrawsWhatDrawTextDrawsAfterEveryChangeOfFontOrResolution) {
    const qreal ratio = GetParam();
    struct Step {
        std::string what;
        QFont font;
        int dpi;
        QString text;
    };
    const std::vector<Step> steps{
        {"first text", mono(10), 96, FIGURES},
        {"new text, new characters", mono(10), 96, OTHER_FIGURES},
        {"larger font", mono(12), 96, FIGURES},
        {"bold font",
         [] {
             QFont f = mono(10);
             f.setBold(true);
             return f;
         }(),
         96, FIGURES},
        {"the first font again", mono(10), 96, OTHER_FIGURES},
        // The same device at another resolution, as a window on a screen of other logical dpi: the font
        // takes another pixel size there.
        {"higher resolution", mono(10), 144, FIGURES},
        {"usual resolution again", mono(10), 96, FIGURES},
        {"an empty text", mono(10), 96, QString()},
    };
    GlyphLines lines;
    QImage device; // one device throughout, as a label is to its glyph lines
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        prepare(device, ratio, step.dpi);
        const QImage untouched = device;
        bool drawn = false;
        {
            QPainter painter(&device);
            set_up(painter, step.font);
            drawn = lines.draw(painter, BOX, step.text, step.font, &device);
        }
        if (ratio != 1.0) {
            // Glyphs placed at scaled positions would fall between device pixels: drawText draws those.
            EXPECT_FALSE(drawn);
            EXPECT_EQ(device, untouched) << "nothing may be drawn where it declines";
            continue;
        }
        // Glyphs looked up for one resolution may not serve another: elsewhere it may decline. So may a
        // platform without the font (the headless one under Wine), which draws stand-ins.
        if (step.dpi == 96 && QFontInfo(step.font).family() == QStringLiteral("DejaVu Sans Mono")) {
            EXPECT_TRUE(drawn) << "a plain monospaced text at ratio 1";
        }
        if (!drawn) {
            EXPECT_EQ(device, untouched) << "nothing may be drawn where it declines";
            continue;
        }
        const QImage expected = drawn_by_qt(ratio, step.dpi, step.font, step.text);
        EXPECT_EQ(differing_pixels(device, expected), 0) << image_difference(device, expected);
    }
}

TEST_P(GlyphLinesTest, DeclinesWithNothingDrawnWhereDrawTextWouldDrawOtherwise) {
    const qreal ratio = GetParam();
    struct Case {
        std::string what;
        QString text;
        QRect box;
    };
    const std::vector<Case> cases{
        {"a line that would wrap", QStringLiteral("axial strain = -1.23457e+06 and more beyond the box"),
         QRect(0, 0, 120, 130)},
        {"lines below the box", FIGURES, QRect(0, 0, 300, 20)},
        {"a character that may start rich text", QStringLiteral("a < b"), BOX},
        {"a combining mark", QStringLiteral("e\u0301"), BOX},
        {"right to left", QStringLiteral("\u05D0\u05D1"), BOX},
    };
    GlyphLines lines;
    QImage device;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        prepare(device, ratio, 96);
        const QImage untouched = device;
        QPainter painter(&device);
        set_up(painter, mono(10));
        EXPECT_FALSE(lines.draw(painter, c.box, c.text, mono(10), &device));
        painter.end();
        EXPECT_EQ(device, untouched);
    }
}

INSTANTIATE_TEST_SUITE_P(PixelRatios, GlyphLinesTest, testing::Values(1.0, 1.5),
                         [](const testing::TestParamInfo<qreal>& info) {
                             return case_name("ratio " + QString::number(info.param).toStdString());
                         });

} // namespace
