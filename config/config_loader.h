#pragma once
// Finding and reading the configuration file, and the program's entry to the configuration.

#include "base_dirs.h"
#include "config_value.h"
#include "yaml_document.h"

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

/// Name of the configuration file, looked for beside the executable and in the resource directory.
inline constexpr std::string_view CONFIG_FILENAME = "alignment_config.yaml";

/// The configuration could not be found or loaded; what() is the complete text for standard error.
class ConfigLoadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// The file load_config reads: the one beside the executable when it exists (even as a directory or a
/// broken file), else the default in the resource directory when that exists; nothing when neither does.
[[nodiscard]] std::optional<std::filesystem::path> config_file_path(const BaseDirs& dirs);

/// The document of the file beside the executable, or else of the default in the resource
/// directory. The file beside the executable wins even when it is broken; the other is then not
/// tried. Throws ConfigLoadError.
[[nodiscard]] ConfigValue load_config(const BaseDirs& dirs);

/// Reports a failure's complete text (ConfigLoadError::what()) to the user.
using ConfigFailureReport = void (*)(const std::string& text);

/// Writes the text to standard error, as it is.
void write_to_standard_error(const std::string& text);

/// load_config, but on failure reports the message (by default on standard error) and ends the
/// process with exit status 1.
ConfigValue load_config_or_exit(const BaseDirs& dirs, ConfigFailureReport report = write_to_standard_error);
