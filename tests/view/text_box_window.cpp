/*
 * Builds a text box over a patterned parent, the same in both variants except for the class of the
 * box, so that differences between their pictures come from how the box paints its background.
 */
#include "text_box_window.h"

#include "info_label.h"

#include <QFont>
#include <QPainter>

void Backdrop::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QColor window = palette().color(QPalette::Window);
    for (int y = 0; y < height(); ++y)
        painter.fillRect(QRect(0, y, width(), 1), y % 2 == 0 ? window : QColor(200, 220, 240));
    // The bars repeat every 1.5 px, covering 0.5 to 1, then 2 to 2.5, so they alternate between
    // half and whole pixel positions.
    for (int i = 0; 1.5 * i < width(); ++i)
        painter.fillRect(QRectF(1.5 * i + 0.5, 0.0, 0.5, height()), QColor(90, 120, 200));
    painter.fillRect(QRect(width() / 3, 0, 14, height()), QColor(200, 90, 60));
}

std::unique_ptr<TextBoxWindow> text_box_window(bool kept_backdrop, QPoint at) {
    auto made = std::make_unique<TextBoxWindow>();
    made->under = new Backdrop;
    // The window owns the backdrop and the backdrop owns the box, so destroying the struct frees
    // both.
    made->under->setParent(&made->window);
    made->under->setGeometry(0, 0, 304, 160);
    made->box = kept_backdrop ? new InfoLabel(made->under) : new QLabel(made->under);
    made->box->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    made->box->setWordWrap(true);
    made->box->setFont(QFont(QStringLiteral("DejaVu Sans Mono"), 10));
    made->box->setGeometry(QRect(at, QSize(232, 104)));
    made->window.resize(320, 184);
    return made;
}
