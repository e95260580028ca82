#include "event_loop.h"

#include <QEventLoop>
#include <QTimer>

void run_events_for(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}
