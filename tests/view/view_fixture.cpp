#include "view_fixture.h"

BendingViewProbe ViewTest::make_view(const Settings& settings, bool keep_timer) {
    view = std::make_unique<BendingView>(settings, scripted_api());
    BendingViewProbe probe(*view);
    if (!keep_timer)
        probe.timer->stop();
    return probe;
}
