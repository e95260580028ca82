/*
 * Filters the events of watched widgets, raising a widget's own count and the shared total before
 * the widget handles the paint.
 */
#include "paint_counter.h"

#include <QEvent>
#include <QWidget>

#include <algorithm>

void PaintCounter::watch(QWidget* widget) {
    // An existing entry keeps its count when a widget is watched again.
    paints_.emplace(widget, 0);
    widget->installEventFilter(this);
}

long PaintCounter::paints(const QWidget* widget) const {
    const auto found = paints_.find(widget);
    return found == paints_.end() ? 0 : found->second;
}

bool PaintCounter::all_painted() const {
    // all_of holds for an empty map, so nothing watched must be excluded.
    return !paints_.empty() &&
           std::all_of(paints_.begin(), paints_.end(), [](const auto& entry) { return entry.second > 0; });
}

bool PaintCounter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Paint) {
        if (const auto found = paints_.find(watched); found != paints_.end()) {
            ++found->second;
            ++total_;
        }
    }
    return false; // counted only, never consumed
}
