#pragma once
// The whole configuration path as the program runs it on a file's bytes: parsing, then the typed
// settings. Shared by the fuzzer and by the replay of its corpus and findings in the normal suite.

#include <cstddef>
#include <string>
#include <string_view>

/// What became of one input.
enum class ConfigOutcome {
    settings,      ///< every setting was derived
    parse_error,   ///< refused by the parser with its documented error
    settings_error ///< parsed, but refused by the settings with their documented error
};

/// Runs `bytes` through parsing and the settings, catching only the two documented errors. Any other
/// exception escapes. When settings are derived, their invariants are checked and a violation is
/// raised as std::logic_error (so the fuzzer reports it like a crash).
[[nodiscard]] ConfigOutcome exercise_config_path(std::string_view bytes);
