#pragma once
// Plotting layer: a small 2-D plot over Qt's graphics view. Depends on Qt Widgets and text_forms (tick
// labels) only, as its target in plot/CMakeLists.txt states; knows nothing of strains, amplifiers or
// the window that uses it.

#include <QColor>
#include <QPen>

namespace plot {

/// Look shared by every plot. Plain values only, so they can be set before the application object exists.
struct Defaults {
    QColor background = Qt::white;
    QColor foreground = Qt::black; ///< axes, tick labels, titles, and lines without a colour of their own
    bool antialiasing = true;
};

/// Replaces the defaults; plots built afterwards use them. GUI thread (or before the GUI exists).
void set_defaults(const Defaults& defaults);
[[nodiscard]] const Defaults& defaults();

/// A cosmetic pen (width in screen pixels) in the default foreground colour.
[[nodiscard]] QPen default_pen(qreal width_px);

} // namespace plot
