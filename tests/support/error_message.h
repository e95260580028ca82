#pragma once
// The message of the error a call raises, for tests that compare messages.

#include <string>
#include <string_view>
#include <utility>

/// What `error_message_of` gives for a call that raised nothing.
inline constexpr std::string_view NO_ERROR_RAISED = "(no error)";

/// What `call()` raised as an `Error` (its what()), or NO_ERROR_RAISED when it returned normally.
/// Errors of other types pass through and fail the test.
template <typename Error, typename Call>
[[nodiscard]] std::string error_message_of(Call&& call) {
    try {
        (void)std::forward<Call>(call)();
    } catch (const Error& e) {
        return e.what();
    }
    return std::string(NO_ERROR_RAISED);
}
