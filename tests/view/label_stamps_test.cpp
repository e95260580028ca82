// Tick labels drawn from kept pictures must give exactly the pixels of drawing their text, wherever
// they land below a device pixel, unscaled and on a scaled display (125 %, 150 %), and must decline
// where a copy of pixels can't promise that.
#include "case_name.h"
#include "image_difference.h"
#include "label_stamps.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

const QColor BACKGROUND(255, 255, 255);
const QColor INK(30, 30, 30);

QFont tick_font() {
    QFont font;
    font.setPointSizeF(10.0);
    return font;
}

enum class From { text, stamps_one_by_one, stamps_together };

// The labels at these places (their top left) on a plain background, by drawText or from the stamps
// (one call per label, or one call for them all), on an image of that pixel ratio.
QImage labels_at(QImage::Format format, qreal ratio, const QStringList& labels,
                 const std::vector<QPointF>& places, plot::LabelStamps* stamps,
                 From from = From::stamps_one_by_one) {
    QImage image(QSize(220, 60) * ratio, format);
    image.setDevicePixelRatio(ratio);
    image.fill(BACKGROUND);
    QPainter painter(&image);
    painter.translate(3, 2); // as a widget inside a window is painted
    painter.setFont(tick_font());
    painter.setPen(QPen(INK, 1.0));
    const qreal ascent = QFontMetricsF(tick_font(), &image).ascent();
    if (stamps != nullptr && from == From::stamps_together) {
        std::vector<plot::LabelStamps::Placed> placed;
        for (qsizetype i = 0; i < labels.size(); ++i)
            placed.push_back({places[static_cast<std::size_t>(i)], labels[i]});
        EXPECT_TRUE(stamps->draw(painter, placed, BACKGROUND).empty());
        return image;
    }
    for (qsizetype i = 0; i < labels.size(); ++i) {
        const QPointF at = places[static_cast<std::size_t>(i)];
        if (stamps == nullptr)
            painter.drawText(at + QPointF(0.0, ascent), labels[i]);
        else
            EXPECT_TRUE(stamps->draw(painter, at, labels[i], BACKGROUND)) << labels[i].toStdString();
    }
    return image;
}

class LabelStampsTest : public testing::TestWithParam<qreal> {};

TEST_P(LabelStampsTest, GiveTheSamePixelsAsDrawingTheTextWhereverTheLabelLands) {
    const qreal ratio = GetParam();
    // Each label twice, apart from each other as a plot's labels are: the second time it comes from the
    // picture kept the first time, at a place with the same part below a pixel, or with another one.
    const QStringList labels{"0", "-1.5e+07", "250", "-8.88e-88", "0", "-1.5e+07", "250", "-8.88e-88"};
    const std::vector<QPointF> places{{2.0, 1.5},   {30.25, 2.0},  {100.640625, 0.0},  {140.5, 20.5},
                                      {90.0, 24.5}, {10.75, 38.0}, {150.640625, 41.0}, {0.5, 20.0}};
    for (const auto format : {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied}) {
        plot::LabelStamps stamps;
        const QImage drawn = labels_at(format, ratio, labels, places, nullptr);
        QImage from_stamps = labels_at(format, ratio, labels, places, &stamps);
        EXPECT_EQ(differing_pixels(from_stamps, drawn), 0)
            << "format " << format << image_difference(from_stamps, drawn);
        from_stamps = labels_at(format, ratio, labels, places, &stamps);
        EXPECT_EQ(differing_pixels(from_stamps, drawn), 0)
            << "format " << format << ", kept" << image_difference(from_stamps, drawn);
        plot::LabelStamps together;
        for (const char* round : {"drawn together", "drawn together, kept"}) {
            from_stamps = labels_at(format, ratio, labels, places, &together, From::stamps_together);
            EXPECT_EQ(differing_pixels(from_stamps, drawn), 0)
                << "format " << format << ", " << round << image_difference(from_stamps, drawn);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(PixelRatios, LabelStampsTest, testing::Values(1.0, 1.25, 1.5),
                         [](const testing::TestParamInfo<qreal>& info) {
                             return case_name("ratio " + QString::number(info.param).toStdString());
                         });

TEST(LabelStamps, DeclineWhereACopyOfPixelsIsNotExact) {
    struct Case {
        std::string what;
        std::function<void(QPainter&)> set_up;
    };
    const std::vector<Case> cases{
        {"scaled painting", [](QPainter& p) { p.scale(2.0, 2.0); }},
        {"an offset below a pixel", [](QPainter& p) { p.translate(0.5, 0.0); }},
        {"a see-through pen", [](QPainter& p) { p.setPen(QColor(30, 30, 30, 128)); }},
        {"half opacity", [](QPainter& p) { p.setOpacity(0.5); }},
        {"another composition", [](QPainter& p) { p.setCompositionMode(QPainter::CompositionMode_Xor); }},
    };
    for (const Case& c : cases) {
        QImage image(100, 40, QImage::Format_RGB32);
        image.fill(BACKGROUND);
        const QImage before = image;
        plot::LabelStamps stamps;
        QPainter painter(&image);
        painter.setFont(tick_font());
        painter.setPen(QPen(INK, 1.0));
        c.set_up(painter);
        EXPECT_FALSE(stamps.draw(painter, {5.0, 5.0}, "250", BACKGROUND)) << c.what;
        painter.end();
        EXPECT_EQ(image, before) << c.what << ": nothing may be drawn";
    }
    // Nor into an image of pixel ratio 1.5 (a display at 150 %) painted other than at that scale, nor
    // into one of another pixel format, nor over a see-through background.
    plot::LabelStamps stamps;
    const std::vector<Case> dense_cases{
        {"unscaled", [](QPainter& p) { p.scale(1.0 / 1.5, 1.0 / 1.5); }},
        {"scaled unevenly", [](QPainter& p) { p.scale(1.0, 1.25); }},
        {"rotated", [](QPainter& p) { p.rotate(5.0); }},
    };
    for (const Case& c : dense_cases) {
        QImage dense(150, 60, QImage::Format_RGB32);
        dense.setDevicePixelRatio(1.5);
        dense.fill(BACKGROUND);
        const QImage dense_before = dense;
        {
            QPainter on_dense(&dense);
            on_dense.setFont(tick_font());
            on_dense.setPen(QPen(INK, 1.0));
            c.set_up(on_dense);
            EXPECT_FALSE(stamps.draw(on_dense, {5.0, 5.0}, "250", BACKGROUND)) << c.what;
        }
        EXPECT_EQ(dense, dense_before) << "pixel ratio 1.5, " << c.what << ": nothing may be drawn";
    }
    QImage narrow(100, 40, QImage::Format_RGB16);
    QPainter on_narrow(&narrow);
    EXPECT_FALSE(stamps.draw(on_narrow, {5.0, 5.0}, "250", BACKGROUND));
    QImage image(100, 40, QImage::Format_RGB32);
    QPainter on_image(&image);
    EXPECT_FALSE(stamps.draw(on_image, {5.0, 5.0}, "250", QColor(255, 255, 255, 0)));
}

// Drawn together, the labels that can't be copied are named, in order, for the caller to draw as text;
// the others are drawn as they would be alone.
TEST(LabelStamps, TogetherNameTheLabelsLeftToTheCaller) {
    const qreal nan = std::numeric_limits<qreal>::quiet_NaN();
    const std::vector<plot::LabelStamps::Placed> placed{{{2.0, 1.5}, "0"},
                                                        {{nan, 2.0}, "250"},
                                                        {{30.25, 2.0}, "-1.5e+07"},
                                                        {{5e6, 0.0}, "1"},
                                                        {{90.0, 24.5}, "7"}};
    QImage together(220, 60, QImage::Format_RGB32);
    together.fill(BACKGROUND);
    QImage alone = together;
    plot::LabelStamps stamps;
    for (QImage* image : {&together, &alone}) {
        QPainter painter(image);
        painter.setFont(tick_font());
        painter.setPen(QPen(INK, 1.0));
        if (image == &together) {
            EXPECT_EQ(stamps.draw(painter, placed, BACKGROUND), (std::vector<std::size_t>{1, 3}));
            continue;
        }
        for (const std::size_t i : {0u, 2u, 4u})
            EXPECT_TRUE(stamps.draw(painter, placed[i].at, placed[i].label, BACKGROUND));
    }
    EXPECT_EQ(differing_pixels(together, alone), 0) << image_difference(together, alone);
}

// One set of stamps drawing the same labels at the same places after each change of the look they were
// kept for: none may come from a picture of the old look.
TEST(LabelStamps, KeptPicturesFollowEveryChangeOfTheLook) {
    struct Look {
        std::string what;
        QFont font;
        QColor ink;
        QColor background;
        int dpi;
        bool antialiased;
        qreal ratio = 1.0; // the device's pixel ratio: a screen at 125 % or 150 %
    };
    QFont larger = tick_font();
    larger.setPointSizeF(12.0);
    QFont bold = tick_font();
    bold.setBold(true);
    const std::vector<Look> looks{
        {"first look", tick_font(), INK, BACKGROUND, 96, true},
        {"the same again, from the pictures", tick_font(), INK, BACKGROUND, 96, true},
        {"a larger font", larger, INK, BACKGROUND, 96, true},
        {"a bold font", bold, INK, BACKGROUND, 96, true},
        {"another ink", tick_font(), QColor(200, 30, 30), BACKGROUND, 96, true},
        {"another background", tick_font(), INK, QColor(230, 240, 250), 96, true},
        {"a screen of higher resolution", tick_font(), INK, BACKGROUND, 144, true},
        {"without antialiasing", tick_font(), INK, BACKGROUND, 96, false},
        {"the first look again", tick_font(), INK, BACKGROUND, 96, true},
        {"a screen at 125 %", tick_font(), INK, BACKGROUND, 96, true, 1.25},
        {"a screen at 150 %", tick_font(), INK, BACKGROUND, 96, true, 1.5},
        {"back at 125 %", tick_font(), INK, BACKGROUND, 96, true, 1.25},
        {"back at 100 %", tick_font(), INK, BACKGROUND, 96, true},
    };
    const QStringList labels{"0", "-1.5e+07", "250"};
    const std::vector<QPointF> places{{2.0, 1.5}, {30.25, 2.0}, {100.640625, 20.0}};
    plot::LabelStamps stamps;
    QImage device; // one device throughout, as a window's backing store, its pixel ratio that of the screen
    for (const Look& look : looks) {
        SCOPED_TRACE(look.what);
        QImage expected;
        if (device.devicePixelRatio() != look.ratio || device.isNull()) {
            device = QImage(QSize(220, 60) * look.ratio, QImage::Format_RGB32);
            device.setDevicePixelRatio(look.ratio);
        }
        for (const bool from_stamps : {false, true}) {
            device.setDotsPerMeterX(qRound(look.dpi / 0.0254));
            device.setDotsPerMeterY(qRound(look.dpi / 0.0254));
            device.fill(look.background);
            {
                QPainter painter(&device);
                painter.translate(3, 2);
                painter.setRenderHint(QPainter::TextAntialiasing, look.antialiased);
                painter.setFont(look.font);
                painter.setPen(QPen(look.ink, 1.0));
                const qreal ascent = QFontMetricsF(look.font, &device).ascent();
                for (qsizetype i = 0; i < labels.size(); ++i) {
                    const QPointF at = places[static_cast<std::size_t>(i)];
                    if (!from_stamps)
                        painter.drawText(at + QPointF(0.0, ascent), labels[i]);
                    else
                        EXPECT_TRUE(stamps.draw(painter, at, labels[i], look.background))
                            << labels[i].toStdString();
                }
            }
            if (!from_stamps)
                expected = device.copy();
        }
        EXPECT_EQ(differing_pixels(device, expected), 0) << image_difference(device, expected);
    }
}

} // namespace
