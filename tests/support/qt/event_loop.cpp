#include "event_loop.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

void run_events_for(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

bool run_events_until(const std::function<bool()>& done, int timeout_ms) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < timeout_ms)
        run_events_for(10);
    return done();
}
