#include "live_tick.h"

#include "bench_settings.h"
#include "bending_view.h"
#include "bending_view_probe.h"
#include "noisy_amplifier.h"

#include <QCoreApplication>

std::unique_ptr<LiveWindow> make_live_window(bool auto_scale) {
    reset_noise();
    auto window = std::make_unique<LiveWindow>();
    window->view = std::make_unique<BendingView>(bench_settings(auto_scale), noisy_api());
    BendingView& view = *window->view;
    const BendingViewProbe probe(view);
    probe.timer->stop();
    view.resize(960, 520);
    view.show();
    for (QWidget* widget :
         {static_cast<QWidget*>(&view), static_cast<QWidget*>(probe.infoA),
          static_cast<QWidget*>(probe.infoB), static_cast<QWidget*>(probe.axA),
          static_cast<QWidget*>(probe.axB), probe.axA->canvas()->viewport(), probe.axB->canvas()->viewport()})
        window->counter.watch(widget);
    tick_and_paint(*window); // first layout and paint are start-up, not a tick
    return window;
}

void tick_and_paint(LiveWindow& window) {
    BendingViewProbe(*window.view).update_view();
    // Work posted while posted events are delivered waits for the next round, so a paint that the
    // first round causes shows up in the second; the last round paints nothing.
    for (int round = 0; round < 8; ++round) {
        const long before = window.counter.total();
        QCoreApplication::processEvents();
        if (window.counter.total() == before && round > 0)
            break;
    }
}
