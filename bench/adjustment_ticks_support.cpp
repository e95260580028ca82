/*
 * Builds the live window, then brings the dialog into the requested state before the first
 * measured tick.
 */
#include "adjustment_ticks.h"

#include "adjustment_dialog.h"
#include "bending_view_probe.h"

#include <QLabel>

std::unique_ptr<LiveWindow> make_adjustment_window(DialogState state) {
    auto window = make_live_window(false);
    if (state == DialogState::never)
        return window;
    BendingViewProbe probe(*window->view);
    probe._open_adjustment_dialog();
    AdjustmentDialog* dialog = probe.adjustment;
    // The lookup goes by Qt object name, so both strings must match the names set in the dialog.
    for (const char* name : {"picture", "figures"})
        window->counter.watch(dialog->findChild<QWidget*>(QString::fromLatin1(name)));
    if (state == DialogState::closed)
        dialog->close();
    tick_and_paint(*window); // the dialog's first layout and paint are its opening, not a tick
    return window;
}
