#pragma once
// The parts of a mostly transparent picture that hold any pixels, for drawing only those.

#include <QImage>
#include <QRect>

#include <vector>

namespace plot {

/// Rectangles that together hold every pixel of `image` that is not fully transparent, at most two per
/// band of `band_rows` rows (one in each half, joined where they meet). For a ring, such as a circle's
/// outline, they cover a small part of its bounding square. Transparent pixels drawn over a picture
/// leave it as it is, so drawing just these parts gives the same pixels as drawing the whole image.
[[nodiscard]] std::vector<QRect> painted_parts(const QImage& image, int band_rows);

} // namespace plot
