#include "key_presses.h"

#include "event_loop.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>

// Qt Gui's entry into its shortcut map for a key press, the one a window-system key event passes
// through before the key reaches the focus widget (QtTest drives widgets through it too).
Q_DECL_IMPORT bool qt_sendShortcutOverrideEvent(QObject* o, ulong timestamp, int k,
                                                Qt::KeyboardModifiers mods, const QString& text, bool autorep,
                                                ushort count);

void press_key_sequence(QWidget* widget, const QKeySequence& keys) {
    for (int i = 0; i < keys.count(); ++i) {
        const QKeyCombination combination = keys[i];
        const int key = combination.key();
        const Qt::KeyboardModifiers modifiers = combination.keyboardModifiers();
        if (!qt_sendShortcutOverrideEvent(widget, 0, key, modifiers, QString(), false, 1)) {
            QKeyEvent press(QEvent::KeyPress, key, modifiers);
            QApplication::sendEvent(widget, &press);
        }
        QKeyEvent release(QEvent::KeyRelease, key, modifiers);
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
