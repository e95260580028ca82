/*
 * Scans the picture band by band, tracking the outermost painted columns of each half, and turns
 * them into rectangles. These span the band's full height, so they may take in transparent rows.
 */
#include "painted_parts.h"

#include <algorithm>

namespace plot {

std::vector<QRect> painted_parts(const QImage& image, int band_rows) {
    // Gives 32 bits per pixel whatever the input format, so that rows can be read as QRgb below.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int width = argb.width();
    const int middle = width / 2;
    std::vector<QRect> parts;
    // At least one row per step, or a band_rows of zero would loop forever.
    for (int top = 0; top < argb.height(); top += std::max(band_rows, 1)) {
        const int bottom = std::min(top + std::max(band_rows, 1), argb.height()) - 1;
        // Painted columns of the band: first and last in the left half, and in the right half.
        int left_first = width;
        // Stays -1 while the half is empty, which the checks after the scan rely on.
        int left_last = -1;
        int right_first = width;
        int right_last = -1;
        for (int y = top; y <= bottom; ++y) {
            const auto* row = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
            for (int x = 0; x < width; ++x) {
                if (qAlpha(row[x]) == 0)
                    continue;
                if (x < middle) {
                    left_first = std::min(left_first, x);
                    left_last = std::max(left_last, x);
                } else {
                    right_first = std::min(right_first, x);
                    right_last = std::max(right_last, x);
                }
            }
        }
        const bool left = left_last >= 0;
        const bool right = right_last >= 0;
        // Joins only when both columns at the middle are painted: with width 10, left_last 4 and
        // right_first 5 join, while right_first 6 keeps two parts.
        if (left && right && left_last + 1 >= right_first) {
            parts.emplace_back(QPoint(left_first, top), QPoint(right_last, bottom));
            continue;
        }
        if (left)
            parts.emplace_back(QPoint(left_first, top), QPoint(left_last, bottom));
        if (right)
            parts.emplace_back(QPoint(right_first, top), QPoint(right_last, bottom));
    }
    return parts;
}

} // namespace plot
