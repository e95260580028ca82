#include "plot_area.h"
#include "plot_defaults.h"

#include <QApplication>
#include <QPixmap>

#include <gtest/gtest.h>

#include <cmath>

namespace {

int messages_seen = 0;
void count_messages(QtMsgType, const QMessageLogContext&, const QString&) {
    ++messages_seen;
}

// A plot area wider than high, like the window's, with a circle and a point.
class PlotAreaTest : public ::testing::Test {
protected:
    void SetUp() override {
        area.resize(520, 400);
        area.set_aspect_locked(true);
        area.show_grid(true, true, 0.2);
        area.add_line(Qt::Vertical, 0.0, plot::default_pen(1));
        area.add_line(Qt::Horizontal, 0.0, plot::default_pen(1));
        circle = new plot::EllipseItem;
        circle->setPen(plot::default_pen(2));
        area.add_item(circle);
        point = new plot::ScatterItem(9);
        area.add_item(point);
    }

    void show_radius(double r) {
        circle->setRect(-r, -r, 2 * r, 2 * r);
        area.set_range({-1.05 * r, 1.05 * r}, {-1.05 * r, 1.05 * r});
    }

    plot::PlotArea area{"Plane"};
    plot::EllipseItem* circle = nullptr;
    plot::ScatterItem* point = nullptr;
};

// The data area is wider than high, so y is the shorter direction and keeps exactly the requested range,
// while x is widened about its centre. Both axes keep one scale.
TEST_F(PlotAreaTest, CircleAndPointLandWhereTheirCoordinatesSayAtEveryScale) {
    for (const double r : {1e-6, 1.0, 1e9, 1e12}) {
        show_radius(r);
        const QRect data = area.data_rect();
        ASSERT_GT(data.width(), data.height());
        EXPECT_DOUBLE_EQ(area.y_range().lo, -1.05 * r);
        EXPECT_DOUBLE_EQ(area.y_range().hi, 1.05 * r);
        EXPECT_GT(area.x_range().hi, 1.05 * r);
        EXPECT_NEAR(area.x_range().hi, -area.x_range().lo, 1e-9 * r);

        const QRectF circle_px = area.plot_to_scene().mapRect(circle->rect());
        EXPECT_NEAR(circle_px.height(), data.height() / 1.05, 1e-6) << r;
        EXPECT_NEAR(circle_px.width(), circle_px.height(), 1e-6) << r;
        EXPECT_NEAR(circle_px.center().x(), data.width() / 2.0, 1e-6) << r;

        // A point at (r/2, -r/4): right of centre by half the circle's radius, below by a quarter.
        const QPointF at = area.plot_to_scene().map(QPointF(0.5 * r, -0.25 * r));
        EXPECT_NEAR(at.x() - data.width() / 2.0, circle_px.width() / 4.0, 1e-6) << r;
        EXPECT_NEAR(at.y() - data.height() / 2.0, circle_px.height() / 8.0, 1e-6) << r;

        // Items stay a few pixels around what they draw, whatever the scale.
        point->set_points({QPointF(0.5 * r, -0.25 * r)});
        const QRectF point_px = point->sceneBoundingRect();
        EXPECT_LT(point_px.width(), 20.0) << r;
        EXPECT_NEAR(point_px.center().x(), at.x(), 1.0) << r;
        EXPECT_LT(circle->sceneBoundingRect().width(), circle_px.width() + 10.0) << r;
    }
}

TEST_F(PlotAreaTest, NonFiniteOrEmptyRangesKeepTheLastGoodRangeSilently) {
    show_radius(5.0);
    const plot::Range shown = area.y_range();
    messages_seen = 0;
    const QtMessageHandler previous = qInstallMessageHandler(count_messages);
    for (const double r : {std::nan(""), double(INFINITY), 0.0, -2.0, 1e308}) {
        show_radius(r);
        point->set_points({QPointF(r, r)});
        EXPECT_EQ(area.y_range(), shown) << r;
        EXPECT_FALSE(area.grab().isNull());
    }
    qInstallMessageHandler(previous);
    EXPECT_EQ(messages_seen, 0);
    show_radius(2.0);
    EXPECT_DOUBLE_EQ(area.y_range().hi, 2.1);
}

TEST_F(PlotAreaTest, XLabelsNeverOverlap) {
    const QFontMetrics fm = area.fontMetrics();
    for (const double r : {1e-6, 1.5e-4, 7.0, 1e9, 1e12}) {
        show_radius(r);
        const plot::Ticks& ticks = area.x_ticks();
        ASSERT_GE(ticks.values.size(), 3u) << r;
        const double spacing_px = ticks.step * area.plot_to_scene().m11();
        for (const QString& label : ticks.labels)
            EXPECT_LT(fm.horizontalAdvance(label), spacing_px) << label.toStdString();
    }
}

} // namespace
