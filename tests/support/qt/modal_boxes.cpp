#include "modal_boxes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>

#include <gtest/gtest.h>

#include <memory>

namespace {
bool seen = false;
}

ModalWatch::ModalWatch(std::function<void(QWidget*)> action) {
    QObject::connect(&poll_, &QTimer::timeout, [action = std::move(action)] {
        if (QWidget* modal = QApplication::activeModalWidget())
            action(modal);
    });
    poll_.start(2);
}

void when_modal_appears(std::function<void(QWidget*)> action, int timeout_ms) {
    seen = false;
    auto* poll = new QTimer;
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    QObject::connect(poll, &QTimer::timeout, [poll, clock, action = std::move(action), timeout_ms] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal && clock->elapsed() < timeout_ms)
            return;
        poll->stop();
        poll->deleteLater();
        if (modal) {
            seen = true;
            action(modal);
        }
    });
    poll->start(5);
}

bool modal_seen() {
    return seen;
}

void press_button(QWidget* modal, const QString& text) {
    for (QAbstractButton* button : modal->findChildren<QAbstractButton*>()) {
        if (button->text().remove('&') == text) {
            button->click();
            return;
        }
    }
    ADD_FAILURE() << "no button \"" << text.toStdString() << "\" in the modal widget";
}

BoxSeen read_box(QWidget* modal) {
    auto* box = qobject_cast<QMessageBox*>(modal);
    if (box == nullptr) {
        ADD_FAILURE() << "the modal widget \"" << modal->windowTitle().toStdString()
                      << "\" is no message box";
        return {};
    }
    // The label that shows the text is what the operator reads; its format decides whether markup
    // in a message is shown or interpreted.
    Qt::TextFormat format = box->textFormat();
    for (const QLabel* label : box->findChildren<QLabel*>()) {
        if (label->text() == box->text())
            format = label->textFormat();
    }
    return {box->windowTitle(), box->text(), box->icon(), static_cast<int>(box->buttons().size()), format,
            box->parentWidget()};
}

BoxCloser::BoxCloser()
    : watch_([this](QWidget* modal) {
          boxes.push_back(read_box(modal));
          auto* box = qobject_cast<QMessageBox*>(modal);
          if (QAbstractButton* ok = box != nullptr ? box->button(QMessageBox::Ok) : nullptr)
              ok->click();
          else
              modal->close();
      }) {}

void install_modal_watchdog(int grace_ms) {
    auto* poll = new QTimer(QCoreApplication::instance());
    auto since = std::make_shared<QElapsedTimer>();
    QObject::connect(poll, &QTimer::timeout, [since, grace_ms] {
        if (!QApplication::activeModalWidget()) {
            since->invalidate();
            return;
        }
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
