#pragma once
// Configuration: the paths a configuration names, as the file that names them means them.

#include "settings.h"

#include <filesystem>

/// A relative `history.folder` lies in the folder of the configuration file that names it, wherever the
/// program was started from; it becomes that absolute path (UTF-8, as the settings keep text). An
/// absolute or empty one stays as it is.
void anchor_to_config_folder(Settings& settings, const std::filesystem::path& config_file);
