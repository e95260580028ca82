#include "key_presses.h"

#include "event_loop.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>

void press_key_sequence(QWidget* widget, const QKeySequence& keys) {
    for (int i = 0; i < keys.count(); ++i) {
        const QKeyCombination combination = keys[i];
        // QApplication offers a key press that the program sends to a widget to the shortcut map first,
        // as it does with the window system's, and delivers it to the widget only when no shortcut
        // takes it.
        QKeyEvent press(QEvent::KeyPress, combination.key(), combination.keyboardModifiers());
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, combination.key(), combination.keyboardModifiers());
        QApplication::sendEvent(widget, &release);
    }
}

bool activate_window(QWidget* window) {
    window->show();
    window->activateWindow();
    return run_events_until([window] {
        if (window->isActiveWindow() && QGuiApplication::focusWindow() == window->windowHandle())
            return true;
        // Another test's window on the same display (the suite runs in parallel) may have taken the
        // focus meanwhile; ask again.
        window->activateWindow();
        return false;
    });
}
