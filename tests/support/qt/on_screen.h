#pragma once
// What a window shows after its repaints, for tests that check that a refresh left nothing stale.

#include <QImage>

class QWidget;

/// What the repaints left on screen: the window's backing store once the pending layouts, updates and
/// paints have run, in device pixels (the window's size times its pixel ratio), as RGB32. A region that
/// a refresh should have repainted and didn't, or drew from a stale picture, shows here; QWidget::grab()
/// would paint everything afresh and hide it. Null where the window has no backing store image yet.
/// GUI thread.
[[nodiscard]] QImage on_screen(QWidget& window);
