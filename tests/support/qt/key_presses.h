#pragma once
// Pressing keys on a widget as the window system delivers them, shortcuts and mnemonics included.

#include <QKeySequence>
#include <QWidget>

/// Presses and releases each key of `keys` on `widget`: first to the shortcut map, then, when no
/// shortcut took it, to the widget. GUI thread.
void press_key_sequence(QWidget* widget, const QKeySequence& keys);
