#pragma once
// Painting in the device's own pixels: on a scaled display (125 %, 150 %) a kept picture is copied
// exactly only where its pixels meet the device's one to one.

#include <QPainter>
#include <QTransform>

#include <optional>

namespace plot {

/// The most rows a kept picture is copied in at a time. The raster engine hands a copy of 96 rows or more
/// to its worker threads, and waking them on every refresh costs more than the copy itself.
inline constexpr int ROWS_PER_COPY = 64;

/// Whether the transform only shifts by whole pixels: painting through it is painting device pixels.
[[nodiscard]] bool shifts_by_whole_pixels(const QTransform& transform);

/// Sets the painter's transform so that its coordinates are the device's own pixels, give or take a
/// shift by whole pixels, and returns the way there from the world coordinates it had. The world
/// transform doesn't hold all of it: the widget's offset in the window and, on a scaled display, the
/// scale come after it. Unscaled (100 %), only the offset remains, whole pixels that change nothing
/// below a pixel: the painter is then left painting at that offset and world coordinates are returned
/// as they are, free of the rounding that adding it would bring. Nothing where it can't be undone.
/// Callers save and restore the painter around it.
std::optional<QTransform> paint_in_device_pixels(QPainter& painter);

} // namespace plot
