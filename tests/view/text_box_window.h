#pragma once
// A text box over a finely patterned parent, for tests that compare the window's text box, which paints
// what lies beneath it from a kept picture, with a plain QLabel that Qt paints over its parent anew.

#include <QLabel>
#include <QPoint>
#include <QWidget>

#include <memory>

/// Rows one pixel high crossed by bars half a pixel wide, in the parent's window colour, and a band at a
/// third of its width: what lies beneath a box differs with its place, the parent's size and palette,
/// and a picture stretched, shifted by a fraction or kept from another pixel ratio shows.
class Backdrop final : public QWidget {
protected:
    void paintEvent(QPaintEvent* event) override;
};

struct TextBoxWindow {
    QWidget window;
    Backdrop* under = nullptr; // of its own size, whatever the window's: no resize of the window drops it
    QLabel* box = nullptr;
};

/// A 232 × 104 px text box at `at` on a 304 × 160 px backdrop in a 320 × 184 px window: the window's own
/// text box where `kept_backdrop`, a plain QLabel otherwise. Places and sizes in multiples of 8 px are
/// whole device pixels at ratios 1, 1.25, 1.5, 1.875 and 2.25 (the screens at 100 %, 125 % and 150 %
/// with their denser neighbours); elsewhere Qt itself rounds what lies beneath differently for a widget
/// than for its parent. Not shown yet.
[[nodiscard]] std::unique_ptr<TextBoxWindow> text_box_window(bool kept_backdrop, QPoint at = QPoint(16, 8));
