#pragma once
// The live window as the tick benchmarks use it (live_tick.h), with the alignment adjustment's dialog
// in one of its states.

#include "live_tick.h"

enum class DialogState {
    never,  ///< the dialog never opened: the window as it was before the dialog existed
    closed, ///< opened and closed again: its run session exists, its live feed is off
    open,   ///< shown beside the window: fed every tick, its picture and figures painted
};

/// A fixed-range live window with the dialog in `state`; the dialog's picture and figures are counted
/// as painted widgets, so a tick runs until they have painted too.
[[nodiscard]] std::unique_ptr<LiveWindow> make_adjustment_window(DialogState state);
