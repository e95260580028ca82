#pragma once
// One refresh tick as the event loop runs it: update_view, then the posted work it leaves behind
// (the plots' scene updates, the window's repaint) until nothing more is painted.

#include "bending_view.h"
#include "paint_counter.h"

#include <memory>

/// A shown 960 x 520 window on the noisy stand-in amplifier with its refresh timer stopped, so the
/// benchmark decides when a tick runs, and a counter on the widgets a tick repaints.
struct LiveWindow {
    std::unique_ptr<BendingView> view;
    PaintCounter counter;
};

[[nodiscard]] std::unique_ptr<LiveWindow> make_live_window(bool auto_scale);

/// The tick and its painting, synchronously.
void tick_and_paint(LiveWindow& window);
