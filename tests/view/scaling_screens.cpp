/*
 * Finds screens by name and puts windows on them, so that a test can start at one pixel ratio and
 * carry on at another.
 */
#include "scaling_screens.h"

#include "event_loop.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

QScreen* screen_named(const QString& name) {
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen->name() == name)
            return screen;
    }
    return nullptr;
}

void show_on_usual_screen(QWidget& window) {
    window.setScreen(screen_named(QStringLiteral("usual")));
    window.show();
}

qreal scale_asked() {
    // An unset or unreadable variable leaves `ok` false and counts as scale 1.
    bool ok = false;
    const double scale = qEnvironmentVariable("QT_SCALE_FACTOR").toDouble(&ok);
    return ok ? scale : 1.0;
}

void move_to(QWidget& window, QScreen* screen) {
    const QSize size = window.size();
    window.setScreen(screen);
    window.move(screen->geometry().topLeft() + QPoint(20, 20));
    // The move's events run first, so that the resize after them decides the final size.
    run_pending_events();
    window.resize(size);
    run_pending_events();
}
