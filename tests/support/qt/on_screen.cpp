#include "on_screen.h"

#include "event_loop.h"

#include <QBackingStore>
#include <QPaintDevice>
#include <QRect>
#include <QWidget>

QImage on_screen(QWidget& window) {
    run_pending_events();
    // The backing store itself rather than the screen: a screen grab crops by the area last flushed, and
    // grabs another platform's screen with whatever lies over the window.
    QBackingStore* store = window.backingStore();
    QPaintDevice* device = store != nullptr ? store->paintDevice() : nullptr;
    if (device == nullptr || device->devType() != QInternal::Image)
        return {};
    const qreal ratio = window.devicePixelRatioF();
    const QSize size(qRound(window.width() * ratio), qRound(window.height() * ratio));
    return static_cast<QImage*>(device)->copy(QRect(QPoint(), size)).convertToFormat(QImage::Format_RGB32);
}
