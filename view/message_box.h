#pragma once
// Modal message boxes of the window. Texts are shown as plain text: library error texts and file
// names must never be taken for markup.

#include <QMessageBox>

/// Shows a modal box with a single OK button and returns when it is closed.
void show_message(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text);
