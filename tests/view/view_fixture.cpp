#include "view_fixture.h"

BendingView& ViewTest::make_view(const Settings& settings, bool keep_timer) {
    view = std::make_unique<BendingView>(settings, scripted_api());
    if (!keep_timer)
        view->timer->stop();
    return *view;
}
