/*
 * Compares two images pixel by pixel, gathering a count and a bounding box in one pass. Both
 * public functions check the sizes first, because compare() walks the first image's dimensions and
 * reads the second at the same coordinates.
 */
#include "image_difference.h"

#include <QRect>

namespace {
struct Difference {
    long count = 0;
    QRect where;
};

Difference compare(const QImage& a, const QImage& b) {
    Difference d;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (a.pixel(x, y) != b.pixel(x, y)) {
                ++d.count;
                // Uniting with the initial null rectangle gives the pixel itself. Differences at
                // (2,3) and (5,4) give x 2..5, y 3..4.
                d.where |= QRect(x, y, 1, 1);
            }
        }
    }
    return d;
}
} // namespace

long differing_pixels(const QImage& a, const QImage& b) {
    return a.size() == b.size() ? compare(a, b).count : -1;
}

std::string image_difference(const QImage& actual, const QImage& expected) {
    if (actual.size() != expected.size())
        return "size " + std::to_string(actual.width()) + "x" + std::to_string(actual.height()) +
               " instead of " + std::to_string(expected.width()) + "x" + std::to_string(expected.height());
    const Difference d = compare(actual, expected);
    if (d.count == 0)
        return "no difference";
    return std::to_string(d.count) + " pixels differ, within x " + std::to_string(d.where.left()) + ".." +
           std::to_string(d.where.right()) + ", y " + std::to_string(d.where.top()) + ".." +
           std::to_string(d.where.bottom());
}
