#pragma once
// How big and where a dialog opens: as big as it likes to be, but never larger than the screen it
// opens on can show, frame and all, and placed so that all of it is on that screen, so that a lab
// laptop's 1366 x 768 at 125 % (1093 x 614 logical pixels) shows every control.

#include <QPoint>
#include <QSize>

class QWidget;

/// Makes `window`'s minimum size the smallest that shows its layout whole: the layout's minimum width,
/// and the height it needs at that width with its wrapping labels wrapped (Qt's own minimum of a
/// window with such labels lets it shrink below that, squashing the controls).
void hold_whole_minimum(QWidget& window);

/// `preferred`, made no larger than the available area of the screen of `window`'s parent window (or
/// of `window` itself without one) less the frame that parent window wears, and no smaller than
/// `window`'s minimum size (or minimum size hint).
[[nodiscard]] QSize opening_size(const QWidget& window, QSize preferred);

/// Where `window` (a top-level widget, by the top-left corner of its frame, as move() takes it) lies
/// with the whole of its frame inside the available area of its screen, moved as little as it takes;
/// its position as it is when it lies inside already. Its frame is its own once the window system has
/// framed it, else taken to be its parent window's.
[[nodiscard]] QPoint position_inside_screen(const QWidget& window);

/// Moves `window` there when it isn't; for a dialog's showEvent, so that it is mapped inside (Qt
/// places a dialog over its parent, which may run off a small screen).
void keep_inside_screen(QWidget& window);
