#include "key_presses.h"

#include "event_loop.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>

#include <gtest/gtest.h>

void press_key_sequence(QWidget* widget, const QKeySequence& keys) {
    // Keys sent to no widget (the focus went to another process's window, so focusWidget() is null)
    // would be read through a null receiver: the test fails here instead of crashing.
    if (widget == nullptr) {
        ADD_FAILURE() << "no widget to press " << keys.toString().toStdString()
                      << " on: the keyboard focus is elsewhere";
        return;
    }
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
