#pragma once
// Pressing keys on a widget as the window system delivers them, shortcuts and mnemonics included.

#include <QKeySequence>
#include <QWidget>

/// Shows and activates `window` and runs the event loop until it is the window with the keyboard focus,
/// as keys reach only that window's shortcuts (the Windows platform needs a few rounds for it, and
/// asks again while another process's window holds the focus).
/// Returns whether it got there. GUI thread.
[[nodiscard]] bool activate_window(QWidget* window);

/// Presses and releases each key of `keys` on `widget`: first to the shortcut map, then, when no
/// shortcut took it, to the widget. A null `widget` (no focus widget) fails the test and presses
/// nothing. GUI thread.
void press_key_sequence(QWidget* widget, const QKeySequence& keys);
