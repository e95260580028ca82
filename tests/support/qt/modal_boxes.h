#pragma once
// Headless answers to modal boxes and dialogs. exec() of a modal widget runs its own event loop, so a
// test arranges beforehand how the modal widgets that will open are answered: a ModalBoxes polls on the
// GUI thread, records each one as it shows and answers it, and exec() never blocks the test.

#include <QMessageBox>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <vector>

/// What a modal widget showed when it opened: the title and parent of any, the rest of a message box.
struct BoxSeen {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    int buttons = 0;
    Qt::TextFormat text_format = Qt::AutoText; ///< of the label that shows the text
    QWidget* parent = nullptr;
};

/// The operator's answer to a message box: OK. Any other modal widget fails the test.
void press_ok(QWidget* modal);

/// Clicks the button with this text (mnemonic ampersands ignored); a missing button fails the test.
void press_button(QWidget* modal, const QString& text);

/// While it lives, answers every modal widget as soon as it is shown (polled every 2 ms): records what
/// it showed in `seen`, then calls `answer` on it. The answer may read the widget and the program's
/// state behind it, and must close it; one left open fails the test and is closed.
class ModalBoxes {
public:
    explicit ModalBoxes(std::function<void(QWidget*)> answer = press_ok);
    ModalBoxes(const ModalBoxes&) = delete;
    ModalBoxes& operator=(const ModalBoxes&) = delete;

    std::vector<BoxSeen> seen;

private:
    QTimer poll_;
};

/// Closes any modal widget left open for more than `grace_ms` and fails the running test, so a box
/// nobody expected can't hang the suite. Installed once by the test runner.
void install_modal_watchdog(int grace_ms = 3000);
