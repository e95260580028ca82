#include "config_path_exercise.h"

#include "config_loader.h"
#include "settings_from_config.h"

#include <algorithm>
#include <set>
#include <stdexcept>

namespace {

// CHANNELS must be exactly the distinct channel numbers of every section and key, ascending: its
// length is the frame width every read relies on.
void check_channel_list(const Settings& settings) {
    std::set<int> expected;
    for (const auto& [section, gauges] : settings.SECTION_MAP) {
        for (const auto& [gauge, channel] : gauges) {
            expected.insert(channel);
        }
    }
    if (!std::equal(expected.begin(), expected.end(), settings.CHANNELS.begin(), settings.CHANNELS.end())) {
        throw std::logic_error("CHANNELS is not the sorted set of the section map's channels");
    }
}

} // namespace

ConfigOutcome exercise_config_path(std::string_view bytes) {
    ConfigValue document;
    try {
        document = parse_config_text(bytes);
    } catch (const ConfigParseError&) {
        return ConfigOutcome::parse_error;
    }
    try {
        check_channel_list(settings_from_config(document));
    } catch (const SettingsError&) {
        return ConfigOutcome::settings_error;
    }
    return ConfigOutcome::settings;
}
