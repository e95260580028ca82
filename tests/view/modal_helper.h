#pragma once
// Headless handling of modal boxes and dialogs: a test arranges what to do with the next modal
// widget before the call that opens it, so exec() never blocks the test.

#include <QWidget>

#include <functional>

/// Runs `action` on the next modal widget as soon as it is shown (polled every 5 ms). Gives up after
/// `timeout_ms`; `modal_seen()` tells whether it ran.
void when_modal_appears(std::function<void(QWidget*)> action, int timeout_ms = 5000);
[[nodiscard]] bool modal_seen();

/// Clicks the button with this text (mnemonic ampersands ignored); a missing button fails the test.
void press_button(QWidget* modal, const QString& text);

/// Closes any modal widget left open for more than `grace_ms` and fails the running test, so a box
/// nobody expected can't hang the suite. Installed once by the test runner.
void install_modal_watchdog(int grace_ms = 3000);
