/*
 * Polls with timers for the active modal widget, since exec() runs an event loop of its own in
 * which timers still fire. A one-shot poll, set up before the blocking call, hands the widget to
 * the test's action; a repeating one closes what stays open too long. The one-shot poll and its
 * query share one flag, which each new arrangement clears.
 */
#include "modal_helper.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <memory>

#include <gtest/gtest.h>

namespace {
bool seen = false;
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
        // Stopped before the action, which may spin an event loop and let this poll fire again;
        // deletion waits because the timer is still emitting.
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

void install_modal_watchdog(int grace_ms) {
    auto* poll = new QTimer(QCoreApplication::instance());
    auto since = std::make_shared<QElapsedTimer>();
    QObject::connect(poll, &QTimer::timeout, [since, grace_ms] {
        if (!QApplication::activeModalWidget()) {
            since->invalidate();
            return;
        }
        // An invalid clock means the previous poll found no modal, so the grace period starts
        // here.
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
