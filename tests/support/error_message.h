#pragma once
// The message of the error a call raises, for tests that compare messages.

#include <string>
#include <utility>

/// What `call()` raised as an `Error` (its what()), or "(no error)" when it returned normally.
/// Errors of other types pass through and fail the test.
template <typename Error, typename Call>
[[nodiscard]] std::string error_message_of(Call&& call) {
    try {
        (void)std::forward<Call>(call)();
    } catch (const Error& e) {
        return e.what();
    }
    return "(no error)";
}
