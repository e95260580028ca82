// The circle drawn from its kept picture, only where the picture holds its outline, must give the
// pixels that Qt's own ellipse item draws, at 100 %, 125 % and 150 %, after every change that must make the
// picture anew: another size, another place below a device pixel, pen, brush, antialiasing, pixel ratio.
#include "case_name.h"
#include "image_difference.h"
#include "painted_parts.h"
#include "plot_defaults.h"
#include "plot_items.h"

#include <QGraphicsEllipseItem>
#include <QGraphicsScene>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

const QRectF SCENE(0, 0, 200, 200);

// The scene drawn into an image of that pixel ratio, shifted by whole pixels as a view inside a window.
QImage rendered(QGraphicsScene& scene, qreal ratio, bool antialiased) {
    // The image is 6 by 4 logical units larger than the scene. With the shift of 4 and 2 below, a
    // margin stays on every side, so ink outside the scene's place would show as well. At ratio
    // 1.5 it measures 309 by 306 pixels.
    QImage image((SCENE.size().toSize() + QSize(6, 4)) * ratio, QImage::Format_RGB32);
    // Set before the painter is made, so that the painter works in logical units and scales to
    // device pixels itself.
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, antialiased);
    painter.translate(4, 2);
    scene.render(&painter, SCENE, SCENE);
    return image;
}

// The same circle twice, each in a scene of its own because an item can be in only one. addItem
// hands each item to its scene, which deletes it; the raw pointers are valid only as long as this
// struct.
struct Circles {
    QGraphicsScene kept_scene;
    QGraphicsScene plain_scene;
    plot::EllipseItem* kept = new plot::EllipseItem();
    QGraphicsEllipseItem* plain = new QGraphicsEllipseItem();

    Circles() {
        for (QGraphicsScene* scene : {&kept_scene, &plain_scene})
            scene->setSceneRect(SCENE);
        kept_scene.addItem(kept);
        plain_scene.addItem(plain);
        apply([](QGraphicsEllipseItem& c) {
            c.setPen(plot::default_pen(2));
            c.setBrush(Qt::NoBrush);
        });
    }
    // Both items get the change through Qt's base class, whose setters are not virtual. The kept
    // item therefore gets no call of its own when its rectangle, pen or brush changes.
    void apply(const std::function<void(QGraphicsEllipseItem&)>& change) {
        change(*kept);
        change(*plain);
    }
};

class CirclePictureTest : public testing::TestWithParam<qreal> {};

TEST_P(CirclePictureTest, IsTheCircleDrawnAnewAfterEveryChange) {
    const qreal ratio = GetParam();
    // Differs from the ratio under test in each case: 1.5 for 1.0, and 1.0 for 1.25 and 1.5.
    const qreal other_ratio = ratio == 1.0 ? 1.5 : 1.0;
    struct Step {
        std::string what;
        std::function<void(QGraphicsEllipseItem&)> change;
        qreal ratio; // the device's
        bool antialiased = true;
    };
    const auto rect = [](QRectF r) { return [r](QGraphicsEllipseItem& c) { c.setRect(r); }; };
    // Leaves the item alone, so that only the device or the render hint differs from the step
    // before, or nothing at all.
    const auto same = [](QGraphicsEllipseItem&) {};
    // The steps build on one another: each changes the circle the previous one left, so their
    // order matters. Moves are in logical units; a quarter pixel at ratio 1.5 is 0.375 of a device
    // pixel.
    const std::vector<Step> steps{
        {"first drawn", rect({20, 20, 100, 100}), ratio},
        {"the same again, from the picture", same, ratio},
        {"moved by whole pixels", rect({41, 33, 100, 100}), ratio},
        {"moved by a quarter pixel", rect({41.25, 33, 100, 100}), ratio},
        {"moved by an eighth pixel down", rect({41.25, 33.125, 100, 100}), ratio},
        {"smaller", rect({41.25, 33.125, 61.5, 61.5}), ratio},
        {"a wider outline", [](QGraphicsEllipseItem& c) { c.setPen(plot::default_pen(4)); }, ratio},
        {"another outline colour",
         [](QGraphicsEllipseItem& c) {
             // Starts from the current pen, so that the width of 4 from the step before stays and
             // only the colour changes.
             QPen pen = c.pen();
             pen.setColor(QColor(200, 40, 40));
             c.setPen(pen);
         },
         ratio},
        {"filled", [](QGraphicsEllipseItem& c) { c.setBrush(QColor(40, 120, 200)); }, ratio},
        {"without antialiasing", same, ratio, false},
        {"with antialiasing again", same, ratio, true},
        {"on a device of another pixel ratio", same, other_ratio},
        {"back on the first", same, ratio},
    };
    // One pair of circles serves all steps; a new pair in each would have no earlier picture that
    // could be stale.
    Circles circles;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        circles.apply(step.change);
        const QImage shown = rendered(circles.kept_scene, step.ratio, step.antialiased);
        const QImage expected = rendered(circles.plain_scene, step.ratio, step.antialiased);
        EXPECT_EQ(differing_pixels(shown, expected), 0) << image_difference(shown, expected);
    }
}

INSTANTIATE_TEST_SUITE_P(PixelRatios, CirclePictureTest, testing::Values(1.0, 1.25, 1.5),
                         [](const testing::TestParamInfo<qreal>& info) {
                             // GoogleTest takes only letters, digits and underscores in a test
                             // name, and "ratio 1.25" has a space and a dot.
                             return case_name("ratio " + QString::number(info.param).toStdString());
                         });

// The parts of a picture that hold its pixels: drawing just those over anything gives what drawing the
// whole picture gives.
struct PartsCase {
    std::string what;
    QSize size;
    std::function<void(QPainter&)> draw;
};

void PrintTo(const PartsCase& c, std::ostream* out) {
    *out << c.what;
}

class PaintedPartsTest : public testing::TestWithParam<PartsCase> {};

TEST_P(PaintedPartsTest, HoldEveryPixelOfThePicture) {
    const PartsCase& c = GetParam();
    QImage picture(c.size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels; without this, leftovers would count as painted.
    picture.fill(Qt::transparent);
    {
        QPainter painter(&picture);
        c.draw(painter);
    }
    constexpr int BAND_ROWS = 8;
    // Bands of 8 rows split a picture 20 rows high into rows 0 to 7, 8 to 15 and 16 to 19; the
    // cases below place their pixels by these edges.
    const std::vector<QRect> parts = plot::painted_parts(picture, BAND_ROWS);
    QImage whole(c.size, QImage::Format_RGB32);
    whole.fill(QColor(90, 160, 90));
    // Copied while still bare: drawing into one image afterwards detaches it from the other.
    QImage from_parts = whole;
    QPainter(&whole).drawImage(0, 0, picture);
    {
        QPainter painter(&from_parts);
        for (const QRect& part : parts) {
            EXPECT_TRUE(picture.rect().contains(part)) << part.x() << "," << part.y();
            // Each part goes back to its own place. Parts that overlapped would blend translucent
            // pixels twice, and the antialiased edges would come out too dark.
            painter.drawImage(part.topLeft(), picture, part);
        }
    }
    EXPECT_EQ(differing_pixels(from_parts, whole), 0) << image_difference(from_parts, whole);
}

// Black at alpha 1 of 255 differs from an empty pixel in its alpha alone, so looking at the colour
// channels would miss it. Column 15 is the middle one of 31, but the first of the right half when
// there are 30.
const auto pixel_at = [](int x, int y) {
    return [x, y](QPainter& p) { p.fillRect(QRect(x, y, 1, 1), QColor(0, 0, 0, 1)); };
};

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Pictures, PaintedPartsTest,
    testing::Values(
        PartsCase{"a ring", {61, 61}, [](QPainter& p) {
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(QPen(Qt::black, 2.0));
            p.drawEllipse(QRectF(3.5, 3.25, 54, 54));
        }},
        PartsCase{"a filled disc", {40, 40}, [](QPainter& p) {
            p.setRenderHint(QPainter::Antialiasing);
            p.setBrush(Qt::black);
            p.drawEllipse(QRectF(2, 2, 36, 36));
        }},
        PartsCase{"nothing", {30, 30}, [](QPainter&) {}},
        PartsCase{"one faint pixel in the middle column", {31, 20}, pixel_at(15, 9)},
        PartsCase{"one pixel just right of the middle", {30, 20}, pixel_at(15, 0)},
        PartsCase{"one pixel in the last column", {30, 20}, pixel_at(29, 7)},
        PartsCase{"one pixel in the last row of a band", {30, 20}, pixel_at(3, 7)},
        PartsCase{"one pixel in the cut-short last band", {30, 19}, pixel_at(0, 18)},
        PartsCase{"pixels in both halves of one band, apart", {30, 20}, [](QPainter& p) {
            // Columns 3 to 25 stay empty between the two marks, and both lie in the band of rows 0
            // to 7.
            p.fillRect(QRect(1, 2, 2, 1), Qt::black);
            p.fillRect(QRect(26, 5, 1, 3), Qt::black);
        }},
        PartsCase{"a line across the middle", {30, 20}, [](QPainter& p) {
            // Columns 4 to 25 of row 10, an unbroken run over the border between columns 14 and
            // 15.
            p.fillRect(QRect(4, 10, 22, 1), Qt::black);
        }}),
    [](const testing::TestParamInfo<PartsCase>& info) { return case_name(info.param.what); });
// clang-format on

} // namespace
