/*
 * Fits a dialog to the available area of its parent window's screen, or of its own without a
 * parent. The size must be settled before the position, which is worked out from the window's
 * current size plus its frame. Where the two conflict, the minimum size wins over the screen.
 */
#include "screen_fit.h"

#include <QGuiApplication>
#include <QLayout>
#include <QMargins>
#include <QRect>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace {
const QWidget* parent_window(const QWidget& window) {
    return window.parentWidget() != nullptr ? window.parentWidget()->window() : nullptr;
}

const QScreen* screen_of(const QWidget& window) {
    const QWidget* parent = parent_window(window);
    const QScreen* screen = (parent != nullptr ? parent : &window)->screen();
    return screen != nullptr ? screen : QGuiApplication::primaryScreen();
}

// All four margins are zero while the window has no frame yet, which expected_frame() takes as
// unknown.
QMargins frame_of(const QWidget& widget) {
    const QRect frame = widget.frameGeometry();
    const QRect inner = widget.geometry();
    return {std::max(0, inner.left() - frame.left()), std::max(0, inner.top() - frame.top()),
            std::max(0, frame.right() - inner.right()), std::max(0, frame.bottom() - inner.bottom())};
}

// The dialog's frame is not known before the window system has framed it; the window's own is the best
// guess of it then.
QMargins expected_frame(const QWidget& window) {
    const QMargins own = frame_of(window);
    if (!own.isNull())
        return own;
    const QWidget* parent = parent_window(window);
    return parent != nullptr && parent->isVisible() ? frame_of(*parent) : QMargins();
}

// A window larger than the area makes high less than low, which std::clamp doesn't allow. Low then
// wins, keeping the top-left corner on screen.
int clamped(int value, int low, int high) {
    return high < low ? low : std::clamp(value, low, high);
}
} // namespace

void hold_whole_minimum(QWidget& window) {
    QLayout* layout = window.layout();
    if (layout == nullptr)
        return;
    layout->activate();
    const QSize minimum = layout->totalMinimumSize();
    // A layout with a minimum of 300 by 200 that needs 260 of height at width 300 gives 300 by
    // 260.
    const int height = layout->hasHeightForWidth()
                           ? std::max(minimum.height(), layout->totalMinimumHeightForWidth(minimum.width()))
                           : minimum.height();
    window.setMinimumSize(minimum.width(), height);
}

QSize opening_size(const QWidget& window, QSize preferred) {
    const QSize smallest = window.minimumSize().expandedTo(window.minimumSizeHint());
    const QScreen* screen = screen_of(window);
    if (screen == nullptr)
        return preferred.expandedTo(smallest);
    const QMargins frame = expected_frame(window);
    const QSize room = screen->availableGeometry().size() -
                       QSize(frame.left() + frame.right(), frame.top() + frame.bottom());
    // The minimum is applied last: 1200 by 700 preferred, with room for 1093 by 580 and a smallest
    // size of 400 by 600, gives 1093 by 600.
    return preferred.boundedTo(room).expandedTo(smallest);
}

QPoint position_inside_screen(const QWidget& window) {
    const QScreen* screen = screen_of(window);
    if (screen == nullptr)
        return window.pos();
    const QRect available = screen->availableGeometry();
    const QMargins frame = expected_frame(window);
    const QSize outer = window.size().grownBy(frame);
    // QRect's right() is left + width - 1, hence the + 1: in an area 1093 wide from 0, a window
    // 500 wide starts at 593 at most.
    return {clamped(window.pos().x(), available.left(), available.right() + 1 - outer.width()),
            clamped(window.pos().y(), available.top(), available.bottom() + 1 - outer.height())};
}

void keep_inside_screen(QWidget& window) {
    if (const QPoint inside = position_inside_screen(window); inside != window.pos())
        window.move(inside);
}
