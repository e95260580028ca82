/*
 * Answers and records modal widgets from timers, since a modal box's own event loop holds up the
 * code that opened it but still delivers timeouts. ModalBoxes polls every 2 ms, stores what
 * read_box() finds and hands the widget to the given answer, for instance press_ok(). The watchdog
 * polls separately and closes a modal widget that outstays its grace period. Failures are reported
 * to the running test through ADD_FAILURE.
 */
#include "modal_boxes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>

#include <gtest/gtest.h>

#include <memory>

namespace {
// For a modal widget other than a QMessageBox, only title and parent are filled in.
BoxSeen read_box(QWidget* modal) {
    BoxSeen seen;
    seen.title = modal->windowTitle();
    seen.parent = modal->parentWidget();
    auto* box = qobject_cast<QMessageBox*>(modal);
    if (box == nullptr)
        return seen;
    seen.text = box->text();
    seen.icon = box->icon();
    seen.buttons = static_cast<int>(box->buttons().size());
    // The label that shows the text is what the operator reads; its format decides whether markup
    // in a message is shown or interpreted.
    seen.text_format = box->textFormat();
    for (const QLabel* label : box->findChildren<QLabel*>()) {
        if (label->text() == box->text())
            seen.text_format = label->textFormat();
    }
    return seen;
}
} // namespace

void press_ok(QWidget* modal) {
    auto* box = qobject_cast<QMessageBox*>(modal);
    if (box == nullptr) {
        ADD_FAILURE() << "the modal widget \"" << modal->windowTitle().toStdString()
                      << "\" is no message box";
        modal->close();
        return;
    }
    if (QAbstractButton* ok = box->button(QMessageBox::Ok))
        ok->click();
    else
        box->close();
}

void press_button(QWidget* modal, const QString& text) {
    for (QAbstractButton* button : modal->findChildren<QAbstractButton*>()) {
        // The '&' that marks a mnemonic is dropped from the copy compared, so "&Yes" matches
        // "Yes".
        if (button->text().remove('&') == text) {
            button->click();
            return;
        }
    }
    ADD_FAILURE() << "no button \"" << text.toStdString() << "\" in the modal widget";
}

ModalBoxes::ModalBoxes(std::function<void(QWidget*)> answer) {
    QObject::connect(&poll_, &QTimer::timeout, [this, answer = std::move(answer)] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr)
            return;
        // Read before answering, because the answer may close or delete the widget; the QPointer
        // then turns null instead of dangling.
        seen.push_back(read_box(modal));
        const QPointer<QWidget> answered(modal);
        answer(modal);
        if (answered && answered->isVisible()) {
            ADD_FAILURE() << "the answer left the modal widget \"" << modal->windowTitle().toStdString()
                          << "\" open";
            answered->close();
        }
    });
    poll_.start(2);
}

void install_modal_watchdog(int grace_ms) {
    auto* poll = new QTimer(QCoreApplication::instance());
    auto since = std::make_shared<QElapsedTimer>();
    QObject::connect(poll, &QTimer::timeout, [since, grace_ms] {
        if (!QApplication::activeModalWidget()) {
            since->invalidate();
            return;
        }
        // The first poll that sees a modal widget starts the clock. With grace_ms 1000, a later
        // poll closes it once more than 1000 ms have passed.
        if (!since->isValid()) {
            since->start();
        } else if (since->elapsed() > grace_ms) {
            ADD_FAILURE() << "unexpected modal widget \""
                          << QApplication::activeModalWidget()->windowTitle().toStdString() << "\" closed";
            QApplication::activeModalWidget()->close();
            since->invalidate();
        }
    });
    poll->start(100);
}
