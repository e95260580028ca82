#include "settings_from_config.h"

#include "setting_conversions.h"
#include "value_description.h"

#include <cstddef>
#include <set>
#include <string>
#include <string_view>

namespace {

// Aliases let a small file name one big section or one long class name thousands of times; the
// settings copy what they hold, so their size is capped far above any real probe.
constexpr std::size_t max_gauge_entries = 100'000;
constexpr std::size_t max_class_name_bytes = 16u * 1024u * 1024u;

[[nodiscard]] std::string join(const std::string& path, std::string_view key) {
    return path.empty() ? std::string(key) : path + "." + std::string(key);
}

[[noreturn]] void wrong_shape(const ConfigValue& value, const std::string& path, const char* expected) {
    throw SettingsError("Configuration key \"" + path + "\" must be " + expected + ", not " +
                        describe_value(value) + ".");
}

// `mapping` has been checked to be a mapping; `path` is its own key path.
[[nodiscard]] const ConfigValue& require(const ConfigValue& mapping, const std::string& path,
                                         std::string_view key) {
    const ConfigValue* value = mapping.find(key);
    if (value == nullptr) {
        throw SettingsError("Missing configuration key \"" + join(path, key) + "\".");
    }
    return *value;
}

[[nodiscard]] const ConfigValue& require_mapping(const ConfigValue& mapping, const std::string& path,
                                                 std::string_view key) {
    const ConfigValue& value = require(mapping, path, key);
    if (!value.is(ConfigKind::mapping)) {
        wrong_shape(value, join(path, key), "a mapping");
    }
    return value;
}

// The value of `group`.`key` in the document.
[[nodiscard]] const ConfigValue& setting(const ConfigValue& document, std::string_view group,
                                         std::string_view key) {
    return require(require_mapping(document, "", group), std::string(group), key);
}

// Section and gauge keys are names; an integer key such as 3 stands for the name "3".
[[nodiscard]] std::string key_name(const ConfigValue& key, const std::string& path) {
    if (key.is(ConfigKind::text)) {
        return key.as_text();
    }
    if (key.is(ConfigKind::integer)) {
        return key.as_integer().to_string();
    }
    throw SettingsError("Configuration key \"" + path + "\": the key " + describe_value(key) +
                        " is not a name (text or integer).");
}

[[nodiscard]] SectionMap section_map_from(const ConfigValue& value, const std::string& path) {
    if (!value.is(ConfigKind::mapping)) {
        wrong_shape(value, path, "a mapping of sections");
    }
    SectionMap sections;
    std::size_t gauge_entries = 0;
    for (const ConfigValue::Entry& section : value.entries()) {
        const std::string section_name = key_name(section.key, path);
        const std::string section_path = join(path, section_name);
        if (!section.value.is(ConfigKind::mapping)) {
            wrong_shape(section.value, section_path, "a mapping of gauge keys to channel numbers");
        }
        if (sections.count(section_name) != 0) {
            throw SettingsError("Configuration key \"" + path + "\": the section " + section_name +
                                " is given twice (once as text, once as a number).");
        }
        GaugeChannels& gauges = sections[section_name];
        for (const ConfigValue::Entry& gauge : section.value.entries()) {
            if (++gauge_entries > max_gauge_entries) {
                throw SettingsError("Configuration key \"" + path + "\" holds more than " +
                                    std::to_string(max_gauge_entries) + " gauge entries.");
            }
            const std::string gauge_name = key_name(gauge.key, section_path);
            const std::string gauge_path = join(section_path, gauge_name);
            if (gauges.count(gauge_name) != 0) {
                throw SettingsError("Configuration key \"" + section_path + "\": the gauge " + gauge_name +
                                    " is given twice (once as text, once as a number).");
            }
            gauges[gauge_name] = to_channel_number(gauge.value, gauge_path);
        }
    }
    return sections;
}

[[nodiscard]] std::vector<int> channels_of(const SectionMap& sections) {
    std::set<int> distinct;
    for (const auto& [section, gauges] : sections) {
        for (const auto& [gauge, channel] : gauges) {
            distinct.insert(channel);
        }
    }
    return {distinct.begin(), distinct.end()};
}

class ClassTableReader {
public:
    // `limit_key` is the key of the class limit: eps_b_mag or max_percent.
    [[nodiscard]] std::vector<AlignmentClass> table(const ConfigValue& value, const std::string& path,
                                                    std::string_view limit_key) {
        if (!value.is(ConfigKind::sequence)) {
            wrong_shape(value, path, "a sequence of classes");
        }
        std::vector<AlignmentClass> classes;
        classes.reserve(value.items().size());
        for (std::size_t i = 0; i < value.items().size(); ++i) {
            const ConfigValue& entry = value.items()[i];
            const std::string entry_path = path + "[" + std::to_string(i) + "]";
            if (!entry.is(ConfigKind::mapping)) {
                wrong_shape(entry, entry_path, "a mapping with name, limit and color");
            }
            AlignmentClass row;
            row.name = name(entry, entry_path);
            row.limit = to_double_setting(require(entry, entry_path, limit_key), join(entry_path, limit_key));
            row.color = to_color(require(entry, entry_path, "color"), join(entry_path, "color"));
            classes.push_back(std::move(row));
        }
        return classes;
    }

    [[nodiscard]] OutOfClassEntry out_of_class(const ConfigValue& value, const std::string& path) {
        if (!value.is(ConfigKind::mapping)) {
            wrong_shape(value, path, "a mapping with name and color");
        }
        OutOfClassEntry entry;
        entry.name = name(value, path);
        entry.color = to_color(require(value, path, "color"), join(path, "color"));
        return entry;
    }

private:
    [[nodiscard]] std::string name(const ConfigValue& entry, const std::string& entry_path) {
        const std::string name_path = join(entry_path, "name");
        std::string text = to_class_name(require(entry, entry_path, "name"), name_path);
        name_bytes_ += text.size();
        if (name_bytes_ > max_class_name_bytes) {
            throw SettingsError("Configuration key \"" + name_path + "\": the class names together exceed " +
                                std::to_string(max_class_name_bytes / (1024 * 1024)) + " MiB.");
        }
        return text;
    }

    std::size_t name_bytes_ = 0;
};

} // namespace

Settings settings_from_config(const ConfigValue& document) {
    if (!document.is(ConfigKind::mapping)) {
        throw SettingsError("The configuration must be a mapping of the groups device, channels, view and "
                            "alignment_classes, not " +
                            describe_value(document) + ".");
    }
    Settings s;
    s.COM_PORT = to_int_setting(setting(document, "device", "com_port"), "device.com_port");
    s.SAMPLE_FREQUENCY =
        to_double_setting(setting(document, "device", "sample_frequency"), "device.sample_frequency");
    s.DLL_NAME = to_text_setting(setting(document, "device", "dll_name"), "device.dll_name");
    s.SECTION_MAP = section_map_from(setting(document, "channels", "section_map"), "channels.section_map");
    s.CHANNELS = channels_of(s.SECTION_MAP);
    s.AUTO_SCALE = to_flag_setting(setting(document, "view", "auto_scale"));
    s.R_FIXED = to_double_setting(setting(document, "view", "fixed_radius"), "view.fixed_radius");
    s.REFRESH_MS = to_int_setting(setting(document, "view", "refresh_ms"), "view.refresh_ms");
    s.MULT_FRAMES = to_int_setting(setting(document, "view", "mult_frames"), "view.mult_frames");
    ClassTableReader classes;
    s.ALIGNMENT_CLASSES_AXIAL_SMALL =
        classes.table(setting(document, "alignment_classes", "classes_axial_strain_small"),
                      "alignment_classes.classes_axial_strain_small", "eps_b_mag");
    s.ALIGNMENT_CLASSES_AXIAL_BIG =
        classes.table(setting(document, "alignment_classes", "classes_axial_strain_big"),
                      "alignment_classes.classes_axial_strain_big", "max_percent");
    s.ALIGNMENT_OUT_OF_CLASS = classes.out_of_class(setting(document, "alignment_classes", "out_of_class"),
                                                    "alignment_classes.out_of_class");
    return s;
}
