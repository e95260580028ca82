#pragma once
// The two screens that the display-scaling runner sets up, for tests of the window at other pixel
// ratios: "usual" at the scale the test runs at (QT_SCALE_FACTOR), "dense" at 150 % of it.

#include <QString>

class QScreen;
class QWidget;

/// The screen of that name; null where the runner set up no such screen.
[[nodiscard]] QScreen* screen_named(const QString& name);

/// Shows the window on the usual screen, where every window of these tests starts.
void show_on_usual_screen(QWidget& window);

/// The scale the test runs at, as the environment asks for it.
[[nodiscard]] qreal scale_asked();

/// Puts the window on `screen` at the size it had, which the headless platform keeps in device pixels
/// across screens (Windows keeps it as it looks).
void move_to(QWidget& window, QScreen* screen);
