// Tick labels drawn from kept pictures must give exactly the pixels of drawing their text, wherever
// they land below a pixel, and must decline where a copy of pixels can't promise that.
#include "plot/label_stamps.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <functional>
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

// The labels at these places (their top left) on a plain background, by drawText or from the stamps.
QImage labels_at(QImage::Format format, const QStringList& labels, const std::vector<QPointF>& places,
                 plot::LabelStamps* stamps) {
    QImage image(220, 60, format);
    image.fill(BACKGROUND);
    QPainter painter(&image);
    painter.translate(3, 2); // as a widget inside a window is painted
    painter.setFont(tick_font());
    painter.setPen(QPen(INK, 1.0));
    const qreal ascent = QFontMetricsF(tick_font(), &image).ascent();
    for (qsizetype i = 0; i < labels.size(); ++i) {
        const QPointF at = places[static_cast<std::size_t>(i)];
        if (stamps == nullptr)
            painter.drawText(at + QPointF(0.0, ascent), labels[i]);
        else
            EXPECT_TRUE(stamps->draw(painter, at, labels[i], BACKGROUND)) << labels[i].toStdString();
    }
    return image;
}

TEST(LabelStamps, GiveTheSamePixelsAsDrawingTheTextWhereverTheLabelLands) {
    // Each label twice, apart from each other as a plot's labels are: the second time it comes from the
    // picture kept the first time, at a place with the same part below a pixel, or with another one.
    const QStringList labels{"0", "-1.5e+07", "250", "-8.88e-88", "0", "-1.5e+07", "250", "-8.88e-88"};
    const std::vector<QPointF> places{{2.0, 1.5},   {30.25, 2.0},  {100.640625, 0.0},  {140.5, 20.5},
                                      {90.0, 24.5}, {10.75, 38.0}, {150.640625, 41.0}, {0.5, 20.0}};
    for (const auto format : {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied}) {
        plot::LabelStamps stamps;
        const QImage drawn = labels_at(format, labels, places, nullptr);
        EXPECT_EQ(labels_at(format, labels, places, &stamps), drawn) << "format " << format;
        EXPECT_EQ(labels_at(format, labels, places, &stamps), drawn) << "format " << format << ", kept";
    }
}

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
    // Nor into an image of another pixel format, nor over a see-through background.
    plot::LabelStamps stamps;
    QImage narrow(100, 40, QImage::Format_RGB16);
    QPainter on_narrow(&narrow);
    EXPECT_FALSE(stamps.draw(on_narrow, {5.0, 5.0}, "250", BACKGROUND));
    QImage image(100, 40, QImage::Format_RGB32);
    QPainter on_image(&image);
    EXPECT_FALSE(stamps.draw(on_image, {5.0, 5.0}, "250", QColor(255, 255, 255, 0)));
}

} // namespace
