#pragma once
// Headless handling of modal boxes and dialogs. exec() of a modal widget runs its own event loop, so
// a test arranges beforehand what to do with the modal widgets that will open; a poll on the GUI
// thread finds each one and acts on it, and exec() never blocks the test.

#include <QMessageBox>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <vector>

/// Calls `action` on every modal widget that is active while the watch lives (polled every 2 ms).
/// The action must close the widget, or it is called again at the next poll.
class ModalWatch {
public:
    explicit ModalWatch(std::function<void(QWidget*)> action);
    ModalWatch(const ModalWatch&) = delete;
    ModalWatch& operator=(const ModalWatch&) = delete;

private:
    QTimer poll_;
};

/// Runs `action` once, on the next modal widget, as soon as it is shown. Gives up after
/// `timeout_ms`; `modal_seen()` tells whether it ran.
void when_modal_appears(std::function<void(QWidget*)> action, int timeout_ms = 5000);
[[nodiscard]] bool modal_seen();

/// Clicks the button with this text (mnemonic ampersands ignored); a missing button fails the test.
void press_button(QWidget* modal, const QString& text);

/// What a message box showed.
struct BoxSeen {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    int buttons = 0;
    Qt::TextFormat text_format = Qt::AutoText; ///< of the label that shows the text
    QWidget* parent = nullptr;
};

/// Reads a message box; a modal widget that is no message box fails the test.
[[nodiscard]] BoxSeen read_box(QWidget* modal);

/// Records every message box that opens while it lives and closes it with OK, as the operator would.
class BoxCloser {
public:
    BoxCloser();
    std::vector<BoxSeen> boxes;

private:
    ModalWatch watch_;
};

/// Closes any modal widget left open for more than `grace_ms` and fails the running test, so a box
/// nobody expected can't hang the suite. Installed once by the test runner.
void install_modal_watchdog(int grace_ms = 3000);
