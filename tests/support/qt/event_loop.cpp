#include "event_loop.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

namespace {
// Counts the events that reach any object of the application while it lives.
class EventTally final : public QObject {
public:
    EventTally() { QCoreApplication::instance()->installEventFilter(this); }
    ~EventTally() override { QCoreApplication::instance()->removeEventFilter(this); }
    EventTally(const EventTally&) = delete;
    EventTally& operator=(const EventTally&) = delete;

    long delivered = 0;

protected:
    bool eventFilter(QObject*, QEvent*) override {
        ++delivered;
        return false;
    }
};
} // namespace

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

void run_pending_events() {
    EventTally tally;
    // Events posted while posted events are delivered wait for the next round: a scene update posts
    // the view's update request, which posts the window's repaint.
    for (int round = 0; round < 100; ++round) {
        tally.delivered = 0;
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        if (tally.delivered == 0)
            return;
    }
}
