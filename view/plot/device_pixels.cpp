/*
 * Switches a painter to device pixels by undoing whatever transform remains once its world
 * transform is reset.
 */
#include "device_pixels.h"

#include <cmath>

namespace plot {

bool shifts_by_whole_pixels(const QTransform& transform) {
    return transform.type() <= QTransform::TxTranslate && transform.dx() == std::floor(transform.dx()) &&
           transform.dy() == std::floor(transform.dy());
}

std::optional<QTransform> paint_in_device_pixels(QPainter& painter) {
    const QTransform world = painter.worldTransform();
    painter.resetTransform();
    const QTransform rest = painter.deviceTransform();
    if (shifts_by_whole_pixels(rest))
        return QTransform();
    bool invertible = false;
    const QTransform back = rest.inverted(&invertible);
    if (!invertible) {
        painter.setWorldTransform(world);
        return std::nullopt;
    }
    // The inverse cancels rest: at a scale of 1.5, painter x = 3 becomes 2, which rest maps back
    // to device x = 3.
    painter.setWorldTransform(back);
    return rest;
}

} // namespace plot
