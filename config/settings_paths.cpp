/*
 * Rewrites the history folder in place, decoding its UTF-8 text to a path and encoding the joined
 * result back.
 */
#include "settings_paths.h"

#include "path_text.h"

#include <string>
#include <system_error>

namespace fs = std::filesystem;

namespace {

[[nodiscard]] fs::path path_of_utf8(const std::string& text) {
    // A plain char string would be read in the ANSI code page on Windows, garbling umlauts.
    return fs::path(std::u8string(reinterpret_cast<const char8_t*>(text.data()), text.size()));
}

} // namespace

void anchor_to_config_folder(Settings& settings, const fs::path& config_file) {
    std::string& folder = settings.HISTORY.folder;
    if (folder.empty() || !path_of_utf8(folder).is_relative())
        return;
    std::error_code ec;
    fs::path config_folder = fs::absolute(config_file, ec).parent_path();
    // Without a working directory to resolve against, the result may stay relative.
    if (ec)
        config_folder = config_file.parent_path();
    // With /etc/app/c.yaml, "../data" becomes /etc/data.
    folder = path_text((config_folder / path_of_utf8(folder)).lexically_normal());
}
