// One-pixel lines filled instead of stroked: at 100 % the pixels of the stroked line, at 125 % and 150 %
// whole device pixels of the one logical pixel, unblended, and neighbouring lines tiling the device without a
// gap or an overlap.
#include "case_name.h"
#include "image_difference.h"
#include "pixel_lines.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

const QColor PAPER(255, 255, 255);
const QColor LINE(120, 60, 200);
constexpr qreal NaN = std::numeric_limits<qreal>::quiet_NaN();

QImage paper(qreal ratio) {
    QImage image(QSize(40, 40) * ratio, QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(PAPER);
    return image;
}

struct LineCase {
    std::string what;
    Qt::Orientation orientation;
    qreal across; // x of a vertical line, y of a horizontal one
    qreal from;
    qreal to;
};

void fill(QImage& image, const LineCase& c) {
    QPainter painter(&image);
    painter.translate(2, 1); // as a widget inside a window is painted
    if (c.orientation == Qt::Vertical)
        plot::fill_vertical_line(painter, c.across, c.from, c.to, LINE);
    else
        plot::fill_horizontal_line(painter, c.across, c.from, c.to, LINE);
}

void PrintTo(const LineCase& c, std::ostream* out) {
    *out << c.what;
}

class PixelLinesTest : public testing::TestWithParam<LineCase> {};

TEST_P(PixelLinesTest, AtRatioOneArePixelsOfTheStrokedLine) {
    const LineCase& c = GetParam();
    QImage filled = paper(1.0);
    fill(filled, c);
    QImage stroked = paper(1.0);
    {
        QPainter painter(&stroked);
        painter.translate(2, 1);
        painter.setPen(QPen(LINE, 1.0)); // cosmetic, not antialiased
        if (c.orientation == Qt::Vertical)
            painter.drawLine(QPointF(c.across, c.from), QPointF(c.across, c.to));
        else
            painter.drawLine(QPointF(c.from, c.across), QPointF(c.to, c.across));
    }
    EXPECT_EQ(differing_pixels(filled, stroked), 0) << image_difference(filled, stroked);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Lines, PixelLinesTest,
    testing::Values(
        LineCase{"vertical at a pixel centre", Qt::Vertical, 10.5, 3.5, 30.5},
        LineCase{"vertical drawn upwards", Qt::Vertical, 7.5, 30.5, 2.5},
        LineCase{"vertical from a pixel edge", Qt::Vertical, 12.5, 4.0, 20.0},
        LineCase{"vertical of two pixels", Qt::Vertical, 0.5, 5.5, 6.5},
        LineCase{"horizontal at a pixel centre", Qt::Horizontal, 9.5, 1.5, 35.5},
        LineCase{"horizontal drawn leftwards", Qt::Horizontal, 20.5, 33.5, 4.5},
        LineCase{"horizontal from a pixel edge", Qt::Horizontal, 3.5, 0.0, 17.0}),
    [](const testing::TestParamInfo<LineCase>& info) { return case_name(info.param.what); });
// clang-format on

// The device columns (rows) that hold the line's colour, checking on the way that every other pixel is
// untouched and none is blended.
std::vector<int> painted_columns(const QImage& image, bool rows, const std::string& what) {
    std::vector<int> painted;
    const int count = rows ? image.height() : image.width();
    for (int i = 0; i < count; ++i) {
        bool any = false;
        for (int j = 0; j < (rows ? image.width() : image.height()); ++j) {
            const QColor pixel = image.pixelColor(rows ? j : i, rows ? i : j);
            if (pixel == LINE)
                any = true;
            else
                EXPECT_EQ(pixel, PAPER) << what << ": blended at device " << i << ", " << j;
        }
        if (any)
            painted.push_back(i);
    }
    return painted;
}

TEST(PixelLines, AtFractionalRatiosCoverTheLogicalPixelInWholeDevicePixels) {
    for (const qreal ratio : {1.25, 1.5}) {
        for (const Qt::Orientation orientation : {Qt::Vertical, Qt::Horizontal}) {
            const bool rows = orientation == Qt::Horizontal;
            int next = -1; // the first device pixel the next logical pixel's line must start at
            for (int logical = 0; logical < 12; ++logical) {
                const std::string what = std::string(rows ? "horizontal" : "vertical") + " line at " +
                                         std::to_string(logical) + ".5, ratio " + std::to_string(ratio);
                QImage image = paper(ratio);
                fill(image, {what, orientation, logical + 0.5, 0.5, 30.5});
                const std::vector<int> painted = painted_columns(image, rows, what);
                ASSERT_FALSE(painted.empty()) << what;
                EXPECT_LE(painted.size(), 2u) << what;
                EXPECT_EQ(painted.back() - painted.front() + 1, static_cast<int>(painted.size())) << what;
                // Within the logical pixel's device span (shifted with the painter), give or take rounding.
                const qreal start = (logical + (rows ? 1 : 2)) * ratio;
                EXPECT_GE(painted.front(), std::floor(start)) << what;
                EXPECT_LE(painted.back(), std::ceil(start + ratio) - 1) << what;
                if (next >= 0) {
                    EXPECT_EQ(painted.front(), next) << what << ": a gap or an overlap with the line before";
                }
                next = painted.back() + 1;
            }
        }
    }
}

TEST(PixelLines, DrawNothingForEndsThatAreNotNumbers) {
    for (const qreal ratio : {1.0, 1.25, 1.5}) {
        const std::vector<LineCase> cases{
            {"x not a number", Qt::Vertical, NaN, 1.0, 10.0},
            {"an end not a number", Qt::Vertical, 5.5, NaN, 10.0},
            {"y not a number", Qt::Horizontal, NaN, 1.0, 10.0},
            {"an infinite end", Qt::Horizontal, 5.5, 1.0, std::numeric_limits<qreal>::infinity()}};
        for (const LineCase& c : cases) {
            QImage image = paper(ratio);
            fill(image, c);
            EXPECT_EQ(image, paper(ratio)) << c.what << " at ratio " << ratio;
        }
    }
}

} // namespace
