// The window on a scaled display (run at 100 %, 125 % and 150 %, as lab laptops often are) and after a
// move to a screen of another pixel ratio. The pictures the window keeps to make a refresh cheap (the
// text boxes' backdrop, the circle's rendering) must give the pixels that drawing anew gives, nothing
// may stay stale after a refresh, and texts, circle and point must sit where they belong, unstretched,
// in the device's own pixels.
#include "event_loop.h"
#include "image_difference.h"
#include "info_label.h"
#include "on_screen.h"
#include "plot_defaults.h"
#include "plot_items.h"
#include "scaling_screens.h"
#include "text_box_window.h"
#include "view_fixture.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QImage>
#include <QPainter>
#include <QScreen>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

// The whole window painted afresh.
QImage repainted(QWidget& window) {
    return window.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The bounding box, in `image`, of the pixels within `area` that `pick` takes.
template <typename Pick>
QRect pixels_where(const QImage& image, const QRect& area, Pick pick) {
    QRect found;
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            if (pick(x, y, image.pixel(x, y)))
                found |= QRect(x, y, 1, 1);
        }
    }
    return found;
}

// A widget's rectangle in its window's device pixels.
QRect device_rect(const QWidget& widget, qreal ratio) {
    const QPointF at = QPointF(widget.mapTo(widget.window(), QPoint())) * ratio;
    return QRectF(at, QSizeF(widget.size()) * ratio).toAlignedRect();
}

TEST(DisplayScaling, RunsAtTheScaleItIsMeantFor) {
    const QScreen* usual = screen_named(QStringLiteral("usual"));
    const QScreen* dense = screen_named(QStringLiteral("dense"));
    ASSERT_TRUE(usual != nullptr && dense != nullptr);
    EXPECT_EQ(usual->devicePixelRatio(), scale_asked());
    EXPECT_EQ(dense->devicePixelRatio(), 1.5 * scale_asked());
}

TEST(DisplayScaling, TextBoxShowsWhatLiesBeneathItUnstretched) {
    // Positions on whole device pixels on both screens at 100 %, 125 % and 150 % (ratios 1, 1.25, 1.5,
    // 1.875, 2.25): elsewhere Qt itself rounds what lies beneath differently for a widget than for its
    // parent.
    for (const QPoint at : {QPoint(16, 8), QPoint(24, 16)}) {
        SCOPED_TRACE("text box at " + std::to_string(at.x()) + ", " + std::to_string(at.y()));
        auto kept = text_box_window(true, at);
        auto anew = text_box_window(false, at);
        show_on_usual_screen(kept->window);
        show_on_usual_screen(anew->window);
        // Shown empty, then refreshes that rewrite only the text; then all of it again on the denser
        // screen, where a backdrop kept from the first would be stretched.
        for (const QString& screen : {QStringLiteral("usual"), QStringLiteral("dense")}) {
            move_to(kept->window, screen_named(screen));
            move_to(anew->window, screen_named(screen));
            ASSERT_EQ(kept->window.devicePixelRatioF(), screen_named(screen)->devicePixelRatio());
            for (const QString& text :
                 {QString(),
                  QStringLiteral("class = Class 3\naxial strain = 2000\nbending mom = 14.1421\n"
                                 "phi = 45.0\u00B0\n%bending = 0.71%"),
                  QStringLiteral("class = out of class\naxial strain = -1.23457e+06\nbending mom = 1\n"
                                 "phi = -135.0\u00B0\n%bending = 100.00%")}) {
                SCOPED_TRACE("on the " + screen.toStdString() + " screen: " + text.left(20).toStdString());
                kept->box->setText(text);
                anew->box->setText(text);
                const QImage shown = on_screen(kept->window);
                ASSERT_FALSE(shown.isNull());
                const QImage expected = on_screen(anew->window);
                EXPECT_EQ(shown, expected) << image_difference(shown, expected);
                EXPECT_EQ(shown, repainted(kept->window)) << image_difference(shown, repainted(kept->window));
            }
        }
    }
}

struct CircleWindow {
    QGraphicsScene scene;
    QGraphicsView view;
    QGraphicsEllipseItem* circle = nullptr;
};

// A circle in a view like the plot's: the window's own (drawn from a kept picture), or Qt's.
std::unique_ptr<CircleWindow> circle_window(bool kept_picture) {
    auto made = std::make_unique<CircleWindow>();
    made->circle = kept_picture ? new plot::EllipseItem() : new QGraphicsEllipseItem();
    made->circle->setPen(plot::default_pen(2));
    made->circle->setBrush(Qt::NoBrush);
    made->scene.addItem(made->circle);
    made->scene.setSceneRect(0, 0, 200, 200);
    made->view.setScene(&made->scene);
    made->view.setFrameShape(QFrame::NoFrame);
    made->view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    made->view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    made->view.setAlignment(Qt::AlignLeft | Qt::AlignTop);
    made->view.setRenderHint(QPainter::Antialiasing);
    made->view.setBackgroundBrush(Qt::white);
    made->view.resize(200, 200);
    return made;
}

TEST(DisplayScaling, CircleFromItsKeptPictureIsTheCircleDrawnAnew) {
    auto kept = circle_window(true);
    auto anew = circle_window(false);
    // Corners and sizes at whole, half and finer parts of a pixel (multiples of 1/32, which stay exact
    // at 150 %); the same circle again at the end comes from the kept picture as it is.
    const QRectF circles[] = {
        {20, 20, 100, 100},        {21, 20, 99, 99},       {20.5, 21.25, 100.375, 100.375},
        {33.75, 40.5, 61.5, 61.5}, {7, 9, 150.25, 150.25}, {21, 20, 99, 99}};
    for (const QRectF& rect : circles) {
        SCOPED_TRACE("circle at " + std::to_string(rect.x()) + ", " + std::to_string(rect.y()) + ", " +
                     std::to_string(rect.width()) + " across");
        kept->circle->setRect(rect);
        anew->circle->setRect(rect);
        show_on_usual_screen(kept->view);
        show_on_usual_screen(anew->view);
        const QImage shown = on_screen(kept->view);
        ASSERT_FALSE(shown.isNull());
        const QImage expected = on_screen(anew->view);
        EXPECT_EQ(shown, expected) << image_difference(shown, expected);

        // Round in device pixels, as wide as it is meant to be: the outline's two pixels beyond the
        // circle's own width, give or take one where it lies across pixels.
        const qreal ratio = kept->view.devicePixelRatioF();
        const QRect ink = pixels_where(shown, shown.rect(), [](int, int, QRgb p) { return qGray(p) < 160; });
        EXPECT_LE(std::abs(ink.width() - ink.height()), 1) << ink.width() << "x" << ink.height();
        EXPECT_NEAR(ink.width(), rect.width() * ratio + 2.0, 1.5);
        EXPECT_NEAR(ink.left(), rect.left() * ratio - 1.0, 1.0);
    }
}

// Gauges of both planes, A: e0 e90 e180 e270, then B the same.
using Frame = std::vector<double>;
// Axial 2000, bending (100, 100), 7.07 %: "Class 10" (orange) on A.
const Frame A_CLASS_10{2100, 2100, 1900, 1900, 0, 0, 0, 0};
// Bending (10, 0) on A, (-6, 8) on B, both small at axial 2000: "Class 3" (green).
const Frame BOTH_SMALL{2010, 2000, 1990, 2000, 1994, 2008, 2006, 1992};
const Frame B_NAN{2010, 2000, 1990, 2000, 14, std::numeric_limits<double>::quiet_NaN(), -10, 2};
const QRgb GREEN = qRgb(0, 160, 0);

// Text, circle and point of one plane where they belong in `shot`, in device pixels.
// Returns the width of the text's ink, device pixels.
int expect_in_place(BendingViewProbe& v, QLabel* box, plot::PlotArea* plot,
                    const QGraphicsEllipseItem* circle, std::pair<double, double> vec, const QImage& shot) {
    const qreal ratio = v.view.devicePixelRatioF();

    // The text: starts at the box's corner and is as wide as the ink of its longest line, not stretched
    // or cut.
    const QRect box_px = device_rect(*box, ratio);
    const QRect text_ink = pixels_where(shot, box_px, [](int, int, QRgb p) { return qGray(p) < 100; });
    QRectF ink_meant;
    for (const QString& line : box->text().split(u'\n'))
        ink_meant |= QFontMetricsF(box->font()).tightBoundingRect(line);
    EXPECT_NEAR(text_ink.left(), box_px.left(), 2.0 * ratio + 1.0);
    EXPECT_NEAR(text_ink.top(), box_px.top(), 4.0 * ratio + 1.0);
    // A platform without fonts (the headless one under Wine) draws stand-ins that the font's measures
    // don't describe; the text's width is then checked against the other screen's only.
    if (!QFontInfo(box->font()).family().isEmpty()) {
        EXPECT_NEAR(text_ink.width(), ink_meant.width() * ratio, 2.0 * ratio + 1.0)
            << "the ink of the text box's lines is " << ink_meant.width() << " px wide";
    }

    // The point: centred where its vector maps to, its nine pixels wide.
    const QPointF plot_at =
        QPointF(plot->mapTo(&v.view, QPoint())) + plot->map_to_widget({vec.first, vec.second});
    const QRect plot_px = device_rect(*plot, ratio);
    const QRect point = pixels_where(shot, plot_px, [](int, int, QRgb p) { return p == GREEN; });
    EXPECT_FALSE(point.isEmpty()) << "no point drawn";
    EXPECT_NEAR(QRectF(point).center().x() + 0.5, plot_at.x() * ratio, 1.5);
    EXPECT_NEAR(QRectF(point).center().y() + 0.5, plot_at.y() * ratio, 1.5);
    EXPECT_NEAR(point.width(), 9 * ratio, 2.0);
    EXPECT_NEAR(point.height(), 9 * ratio, 2.0);

    // The circle: round, of its radius, about the plot's origin. The axes through the origin are left out.
    const QPointF origin =
        (QPointF(plot->mapTo(&v.view, QPoint())) + plot->map_to_widget({0.0, 0.0})) * ratio;
    const QRect data_px = QRectF(QPointF(plot->mapTo(&v.view, plot->data_rect().topLeft())) * ratio,
                                 QSizeF(plot->data_rect().size()) * ratio)
                              .toAlignedRect()
                              .adjusted(2, 2, -2, -2);
    const QRect ring = pixels_where(shot, data_px, [&](int x, int y, QRgb p) {
        return qGray(p) < 100 && std::fabs(x + 0.5 - origin.x()) > 4.0 &&
               std::fabs(y + 0.5 - origin.y()) > 4.0;
    });
    const qreal radius = circle->rect().width() / 2.0 * plot->plot_to_scene().m11() * ratio;
    EXPECT_LE(std::abs(ring.width() - ring.height()), 1) << ring.width() << "x" << ring.height();
    EXPECT_NEAR(ring.width(), 2.0 * radius + 2.0, 3.0);
    EXPECT_NEAR(QRectF(ring).center().x() + 0.5, origin.x(), 1.5);
    EXPECT_NEAR(QRectF(ring).center().y() + 0.5, origin.y(), 1.5);
    return text_ink.width();
}

struct Step {
    const char* what;
    Frame frame; ///< read in the tick; empty: the tick gets nothing new
};

// Ticks through changing texts, ranges and colours; after each, the screen holds what a full repaint
// draws. The last one leaves both planes green at a fixed range of 250 for expect_in_place.
void run_ticks(BendingViewProbe& v) {
    const Step steps[] = {
        {"range grows, class 10", A_CLASS_10},
        {"nothing new", {}},
        {"range shrinks, colours change", BOTH_SMALL},
        {"a NaN gauge", B_NAN},
        {"small again", BOTH_SMALL},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        if (!step.frame.empty())
            script().reads.push_back(frame_read(step.frame));
        v.update_view();
        const QImage shot = on_screen(v.view);
        ASSERT_FALSE(shot.isNull());
        EXPECT_EQ(shot, repainted(v.view)) << image_difference(shot, repainted(v.view));
    }
    v.apply_view_settings(false, 250.0, 50);
    script().reads.push_back(frame_read(BOTH_SMALL));
    v.update_view();
    const QImage shot = on_screen(v.view);
    EXPECT_EQ(shot, repainted(v.view)) << "fixed range: " << image_difference(shot, repainted(v.view));
}

using DisplayScalingWindow = ViewTest;

TEST_F(DisplayScalingWindow, RefreshesDrawWhatAFullRepaintDrawsWithEverythingInPlace) {
    BendingViewProbe v = make_view();
    v.view.resize(960, 520);
    show_on_usual_screen(v.view);
    run_ticks(v);
    const QImage shot = on_screen(v.view);
    (void)expect_in_place(v, v.infoA, v.axA, v.circleA, v._last_vecA, shot);
    (void)expect_in_place(v, v.infoB, v.axB, v.circleB, v._last_vecB, shot);
}

TEST_F(DisplayScalingWindow, KeptPicturesFollowTheWindowToAScreenOfAnotherRatio) {
    QScreen* usual = screen_named(QStringLiteral("usual"));
    QScreen* dense = screen_named(QStringLiteral("dense"));
    ASSERT_TRUE(usual != nullptr && dense != nullptr);
    BendingViewProbe v = make_view();
    v.view.resize(960, 520);
    show_on_usual_screen(v.view);
    run_ticks(v);
    std::vector<double> text_widths; // in the usual screen's pixels
    for (QScreen* screen : {dense, usual}) {
        SCOPED_TRACE("on the screen " + screen->name().toStdString());
        move_to(v.view, screen);
        ASSERT_EQ(v.view.devicePixelRatioF(), screen->devicePixelRatio());
        // The first paint there, then a refresh through the kept pictures.
        QImage shot = on_screen(v.view);
        EXPECT_EQ(shot, repainted(v.view)) << "moved: " << image_difference(shot, repainted(v.view));
        script().reads.push_back(frame_read(BOTH_SMALL));
        v.update_view();
        shot = on_screen(v.view);
        EXPECT_EQ(shot, repainted(v.view)) << "a tick there: " << image_difference(shot, repainted(v.view));
        const int text_width = expect_in_place(v, v.infoA, v.axA, v.circleA, v._last_vecA, shot);
        (void)expect_in_place(v, v.infoB, v.axB, v.circleB, v._last_vecB, shot);
        text_widths.push_back(text_width * (usual->devicePixelRatio() / screen->devicePixelRatio()));
    }
    // The text as wide on either screen, at the screen's scale.
    EXPECT_NEAR(text_widths[0], text_widths[1], 2.0);
}

} // namespace
