/*
 * Runs a stack-built box in the nested event loop of exec(), which holds the caller until then.
 */
#include "message_box.h"

void show_message(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text) {
    QMessageBox box(icon, title, text, QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}
