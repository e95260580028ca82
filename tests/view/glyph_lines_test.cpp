// Text drawn from glyphs looked up once must give exactly the pixels of drawText, whatever font and
// device resolution it meets after its lookups were made, unscaled and on a scaled display (125 %,
// 150 %, where the label's corner falls inside a device pixel too).
#include "case_name.h"
#include "glyph_lines.h"
#include "image_difference.h"

#include <QFont>
#include <QFontInfo>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <string>
#include <utility>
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
        // Glyphs looked up for one resolution may not serve another: elsewhere it may decline. So may a
        // platform without the font (the headless one under Wine), which draws stand-ins.
        if (step.dpi == 96 && QFontInfo(step.font).family() == QStringLiteral("DejaVu Sans Mono")) {
            EXPECT_TRUE(drawn) << "a plain monospaced text";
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

// The same glyph lines on a device whose pixel ratio changes, as a window moved to another screen:
// the comparison with drawText made at one ratio may not serve another.
TEST(GlyphLines, DrawWhatDrawTextDrawsAfterAMoveToAnotherPixelRatio) {
    GlyphLines lines;
    QImage device;
    for (const qreal ratio : {1.0, 1.25, 1.5, 1.0, 2.0, 1.25}) {
        SCOPED_TRACE("ratio " + std::to_string(ratio));
        prepare(device, ratio, 96);
        const QImage untouched = device;
        bool drawn = false;
        {
            QPainter painter(&device);
            set_up(painter, mono(10));
            drawn = lines.draw(painter, BOX, FIGURES, mono(10), &device);
        }
        if (QFontInfo(mono(10)).family() == QStringLiteral("DejaVu Sans Mono")) {
            EXPECT_TRUE(drawn);
        }
        const QImage expected = drawn ? drawn_by_qt(ratio, 96, mono(10), FIGURES) : untouched;
        EXPECT_EQ(differing_pixels(device, expected), 0) << image_difference(device, expected);
    }
}

TEST(GlyphLines, DeclineWithNothingDrawnWherePaintingIsNotEvenlyScaled) {
    const std::vector<std::pair<std::string, QTransform>> transforms{
        {"a shift below a pixel", QTransform::fromTranslate(0.5, 0.0)},
        {"uneven scale", QTransform::fromScale(1.0, 1.5)},
        {"rotated", QTransform().rotate(10.0)},
    };
    GlyphLines lines;
    for (const auto& [what, transform] : transforms) {
        QImage device;
        prepare(device, 1.0, 96);
        const QImage untouched = device;
        QPainter painter(&device);
        set_up(painter, mono(10));
        painter.setTransform(transform, true);
        EXPECT_FALSE(lines.draw(painter, BOX, FIGURES, mono(10), &device)) << what;
        painter.end();
        EXPECT_EQ(device, untouched) << what;
    }
}

INSTANTIATE_TEST_SUITE_P(PixelRatios, GlyphLinesTest, testing::Values(1.0, 1.25, 1.5),
                         [](const testing::TestParamInfo<qreal>& info) {
                             return case_name("ratio " + QString::number(info.param).toStdString());
                         });

} // namespace
