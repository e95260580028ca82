/*
 * Turns a parsed configuration document into typed Settings, or throws SettingsError at the first
 * value that doesn't fit. The entry point fetches each required value by group and key, passes it
 * to a conversion that checks kind and range, and stores the result; the key path travels along so
 * that a message can name the spot. Larger groups have their own readers, built from the same
 * lookups and conversions. Optional groups come last and leave the defaults standing when absent.
 * Two small classes carry state between calls: one numbers map keys that read alike, the other
 * totals the bytes of class names.
 */
#include "settings_from_config.h"

#include "number_format.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Aliases let a small file name one big section or one long class name thousands of times; the
// settings copy what they hold, so their size is capped far above any real probe.
constexpr std::size_t MAX_GAUGE_ENTRIES = 100'000;
// Caps the names of both class tables and the out-of-class entry taken together, but for
// acceptance criteria it is applied to one name at a time.
constexpr std::size_t MAX_CLASS_NAME_BYTES = 16u * 1024u * 1024u;
// Counted in bytes, not characters: in UTF-8 "µε" takes four. The message in read_strain_unit
// spells the number 32 out, so the two have to change together.
constexpr std::size_t MAX_STRAIN_UNIT_BYTES = 32;

// Finding values: key paths and the shape of the groups.

[[nodiscard]] std::string join(const std::string& path, std::string_view key) {
    // The empty path stands for the document itself, so a top-level key comes out as "device" and
    // not ".device"; below that, "view" and "refresh_ms" give "view.refresh_ms".
    return path.empty() ? std::string(key) : path + "." + std::string(key);
}

// For a value of the wrong kind where a mapping or sequence is needed. Like the two helpers
// further down it is [[noreturn]], which lets callers end a branch with the call and use the value
// afterwards as checked.
[[noreturn]] void wrong_shape(const ConfigValue& value, const std::string& path, const char* expected) {
    throw SettingsError("Configuration key \"" + path + "\" must be " + expected + ", not " +
                        describe_value(value) + ".");
}

// `mapping` has been checked to be a mapping; `path` is its own key path.
[[nodiscard]] const ConfigValue& require(const ConfigValue& mapping, const std::string& path,
                                         std::string_view key) {
    // A key that is present with a null value is not missing: it is returned like any other value,
    // and the conversion that follows decides whether null will do.
    const ConfigValue* value = mapping.find(key);
    if (value == nullptr) {
        throw SettingsError("Missing configuration key \"" + join(path, key) + "\".");
    }
    return *value;
}

[[nodiscard]] const ConfigValue& require_mapping(const ConfigValue& mapping, const std::string& path,
                                                 std::string_view key) {
    // A missing group and a group of the wrong kind get different messages. The kind is checked
    // here because require needs a mapping to search, so the result can be passed straight on as
    // the next `mapping`.
    const ConfigValue& value = require(mapping, path, key);
    if (!value.is(ConfigKind::mapping)) {
        wrong_shape(value, join(path, key), "a mapping");
    }
    return value;
}

// The value of `group`.`key` in the document.
[[nodiscard]] const ConfigValue& setting(const ConfigValue& document, std::string_view group,
                                         std::string_view key) {
    // The group is looked up and checked anew on each call, so callers need no order among
    // themselves. With no "device" group the message names "device"; with the group but no port it
    // names "device.com_port".
    return require(require_mapping(document, "", group), std::string(group), key);
}

// Converting values: each conversion with its messages.

[[noreturn]] void unconvertible(const ConfigValue& value, const std::string& path,
                                const std::string& expected) {
    // For a value that can't be read as the wanted type at all. A value that was read but lies
    // outside the limits goes to out_of_range, so that the operator sees which limits apply.
    throw SettingsError("Configuration key \"" + path + "\": " + describe_value(value) + " is not " +
                        expected + ".");
}

[[noreturn]] void out_of_range(const ConfigValue& value, const std::string& path, const std::string& range) {
    throw SettingsError("Configuration key \"" + path + "\": " + describe_value(value) +
                        " is out of range (" + range + ").");
}

[[nodiscard]] std::string int_range() {
    // Taken from the platform's int rather than written out, so the message agrees with the test
    // in fitting_int; for a 32-bit int it reads "-2147483648 to 2147483647".
    return std::to_string(std::numeric_limits<int>::min()) + " to " +
           std::to_string(std::numeric_limits<int>::max());
}

[[nodiscard]] std::optional<int> fitting_int(const ConfigInteger& i) {
    // An empty `exact` means that the integer has no exact 64-bit value, and it counts as not
    // fitting. It must be tested first, since the comparisons dereference it. They run in 64 bits,
    // before the cast could lose anything: 2147483648 is refused here instead of wrapping to a
    // negative number.
    if (!i.exact || *i.exact < std::numeric_limits<int>::min() ||
        *i.exact > std::numeric_limits<int>::max()) {
        return std::nullopt;
    }
    return static_cast<int>(*i.exact);
}

// An integer, a boolean (1 or 0), a finite real truncated toward zero, or text holding a decimal
// integer; the result must fit an int.
[[nodiscard]] int to_int_setting(const ConfigValue& value, const std::string& path) {
    // Filled by the integer and text branches only; the other branches return or throw. That is
    // why it can be dereferenced after the switch, where both share one range check.
    std::optional<ConfigInteger> integer;
    switch (value.kind()) {
    case ConfigKind::boolean:
        return value.as_bool() ? 1 : 0;
    case ConfigKind::integer:
        integer = value.as_integer();
        break;
    case ConfigKind::real: {
        const double r = value.as_real();
        // NaN and the infinities have no integer part, and NaN would pass both range comparisons
        // below because each is false for it.
        if (!std::isfinite(r)) {
            unconvertible(value, path, "an integer");
        }
        // Truncating before the range check lets a real just outside the limits through when its
        // integer part fits: 2147483647.5 becomes 2147483647. The check has to precede the cast,
        // since converting a double that doesn't fit an int is undefined behaviour.
        const double truncated = std::trunc(r);
        if (truncated < std::numeric_limits<int>::min() || truncated > std::numeric_limits<int>::max()) {
            out_of_range(value, path, int_range());
        }
        return static_cast<int>(truncated);
    }
    case ConfigKind::text:
        // Text is tried as an integer only, never as a real to be truncated. The reading then
        // takes the same route as a plain integer, so a number in quotes meets the same limits.
        if (const std::optional<IntegerReading> reading = integer_from_text(value.as_text())) {
            integer = ConfigInteger::from(*reading, value.as_text());
            break;
        }
        unconvertible(value, path, "an integer");
    default:
        unconvertible(value, path, "an integer");
    }
    const std::optional<int> fitted = fitting_int(*integer);
    if (!fitted) {
        out_of_range(value, path, int_range());
    }
    return *fitted;
}

// An integer, a boolean, a real, or text holding a decimal number, inf, infinity or nan.
[[nodiscard]] double to_double_setting(const ConfigValue& value, const std::string& path) {
    switch (value.kind()) {
    case ConfigKind::boolean:
        return value.as_bool() ? 1.0 : 0.0;
    case ConfigKind::integer: {
        // An integer too large for a double shows up as an infinity here and is refused, whereas a
        // real written as infinity is returned below as it is. Callers that need a finite number
        // must check for it themselves, as to_dimension, screws_from and criterion_from do.
        const double approximate = value.as_integer().approximate;
        if (!std::isfinite(approximate)) {
            out_of_range(value, path, "too large for a floating-point number");
        }
        return approximate;
    }
    case ConfigKind::real:
        return value.as_real();
    case ConfigKind::text:
        if (const std::optional<double> number = number_from_text(value.as_text())) {
            return *number;
        }
        break;
    default:
        break;
    }
    unconvertible(value, path, "a number");
}

// Text only.
[[nodiscard]] std::string to_text_setting(const ConfigValue& value, const std::string& path) {
    // Numbers and booleans are not turned into text here, unlike in the places that use
    // scalar_as_text: an unquoted 123 is refused, a quoted one accepted.
    if (!value.is(ConfigKind::text)) {
        unconvertible(value, path, "a text");
    }
    return value.as_text();
}

// Off for false, zero, an empty text, an empty collection and null; on for anything else.
[[nodiscard]] bool to_flag_setting(const ConfigValue& value) {
    // No conversion can fail, so no path is needed. A non-empty text counts as on whatever it
    // says, so the quoted text "false" switches the flag on.
    return value.truthy();
}

// A channel number: an integer (not a boolean, real or text) that fits an int.
[[nodiscard]] int to_channel_number(const ConfigValue& value, const std::string& path) {
    // Stricter than to_int_setting on purpose of the result: a boolean would otherwise become
    // channel 0 or 1, and a real such as 2.9 would become channel 2 without a message.
    if (!value.is(ConfigKind::integer)) {
        unconvertible(value, path, "an integer channel number");
    }
    const std::optional<int> fitted = fitting_int(value.as_integer());
    if (!fitted) {
        out_of_range(value, path, int_range());
    }
    return *fitted;
}

// A sequence of exactly three integers 0-255: red, green, blue.
[[nodiscard]] RgbColor to_color(const ConfigValue& value, const std::string& path) {
    // The kind is tested first so that items() is asked of a sequence only. Fewer or more than
    // three items are refused as a whole, which makes the indexing below valid.
    if (!value.is(ConfigKind::sequence) || value.items().size() != 3) {
        unconvertible(value, path, "a colour [red, green, blue] of three integers 0 to 255");
    }
    int components[3] = {};
    for (std::size_t i = 0; i < 3; ++i) {
        const ConfigValue& item = value.items()[i];
        // Points at the single component, counted from 0: the green value of the first class is
        // reported as "...[0].color[1]".
        const std::string item_path = path + "[" + std::to_string(i) + "]";
        if (!item.is(ConfigKind::integer)) {
            unconvertible(item, item_path, "an integer 0 to 255");
        }
        const std::optional<std::int64_t> exact = item.as_integer().exact;
        // An integer beyond 64 bits has no exact value and is out of range too; testing that first
        // keeps the dereferences valid. Both 0 and 255 are accepted.
        if (!exact || *exact < 0 || *exact > 255) {
            out_of_range(item, item_path, "0 to 255");
        }
        components[i] = static_cast<int>(*exact);
    }
    return RgbColor{components[0], components[1], components[2]};
}

// The section map and the channel list.

// Keys of one mapping of the section map, as the settings keep them: texts as they are, any other
// scalar by the form an operator reads, numbered when different keys read alike (two NaN keys).
class MapKeys {
public:
    // Call this once per entry, since each call for a key that is no text advances a counter; a
    // second call for the same entry would yield a different key.
    [[nodiscard]] MapKey key(const ConfigValue& key) {
        if (key.is(ConfigKind::text)) {
            return MapKey(key.as_text());
        }
        std::string spelling = scalar_as_text(key).value_or(describe_value(key));
        // The post-increment hands out the old count, so the first key with a given spelling gets
        // occurrence 0 and the next one 1. Without the number, two NaN keys would be equal as
        // MapKeys and the later would overwrite the earlier.
        const std::size_t occurrence = other_spellings_[spelling]++;
        return MapKey::other(std::move(spelling), occurrence);
    }

private:
    // How often each non-text spelling has been seen in one mapping. Use a fresh object per
    // mapping, so that the numbering starts at 0 in each.
    std::map<std::string, std::size_t> other_spellings_;
};

[[nodiscard]] SectionMap section_map_from(const ConfigValue& value, const std::string& path) {
    if (!value.is(ConfigKind::mapping)) {
        wrong_shape(value, path, "a mapping of sections");
    }
    SectionMap sections;
    MapKeys section_keys;
    // Runs on across all sections and is not reset for each, so a section repeated through aliases
    // counts again every time it is copied.
    std::size_t gauge_entries = 0;
    for (const ConfigValue::Entry& section : value.entries()) {
        const MapKey section_key = section_keys.key(section.key);
        const std::string section_path = join(path, section_key.spelling());
        if (!section.value.is(ConfigKind::mapping)) {
            wrong_shape(section.value, section_path, "a mapping of gauge keys to channel numbers");
        }
        // Creates the section even if it holds no gauges, so an empty section stays in the map.
        // The reference remains valid while the gauges are added, as this map's own entries don't
        // change meanwhile.
        GaugeChannels& gauges = sections[section_key];
        MapKeys gauge_keys;
        for (const ConfigValue::Entry& gauge : section.value.entries()) {
            // Counted before the entry is stored: number 100,000 is still accepted, number 100,001
            // throws.
            if (++gauge_entries > MAX_GAUGE_ENTRIES) {
                throw SettingsError("Configuration key \"" + path + "\" holds more than " +
                                    std::to_string(MAX_GAUGE_ENTRIES) + " gauge entries.");
            }
            const MapKey gauge_key = gauge_keys.key(gauge.key);
            gauges[gauge_key] = to_channel_number(gauge.value, join(section_path, gauge_key.spelling()));
        }
    }
    return sections;
}

// The set both drops repeats and sorts: sections with channels {4, 2} and {2, 7} give 2, 4, 7.
// Every gauge key contributes, including those beyond the usual four.
[[nodiscard]] std::vector<int> channels_of(const SectionMap& sections) {
    std::set<int> distinct;
    for (const auto& [section, gauges] : sections) {
        for (const auto& [gauge, channel] : gauges) {
            distinct.insert(channel);
        }
    }
    // The set's iterators don't convert to int, so the braces pick the vector's range constructor
    // and not a list of two elements.
    return {distinct.begin(), distinct.end()};
}

// The adjustment fixture: the optional group `adjustment`, every key in it required.

// A finite number above zero (or, with `zero_allowed`, from zero up), in mm or another unit.
[[nodiscard]] double to_dimension(const ConfigValue& value, const std::string& path,
                                  bool zero_allowed = false) {
    // Accepts whatever to_double_setting does, then narrows it. The finiteness test is needed for
    // NaN as well, which would slip past the comparisons with zero.
    const double number = to_double_setting(value, path);
    if (!std::isfinite(number) || number < 0.0 || (number == 0.0 && !zero_allowed)) {
        out_of_range(value, path, zero_allowed ? "a finite number from 0 up" : "a finite number above 0");
    }
    return number;
}

[[nodiscard]] double dimension(const ConfigValue& group, const std::string& path, std::string_view key,
                               bool zero_allowed = false) {
    return to_dimension(require(group, path, key), join(path, key), zero_allowed);
}

// The screws' names and directions; every direction must lie between two screws less than 180° apart,
// so that any move is made by turning screws in.
[[nodiscard]] std::vector<AdjusterScrew> screws_from(const ConfigValue& value, const std::string& path) {
    // An empty mapping has to be stopped here: the gap check below runs once per screw and would
    // find nothing to object to.
    if (!value.is(ConfigKind::mapping) || value.entries().empty()) {
        wrong_shape(value, path, "a mapping of screw names to directions in degrees");
    }
    std::vector<AdjusterScrew> screws;
    std::vector<double> around;
    for (const ConfigValue::Entry& entry : value.entries()) {
        std::optional<std::string> name = scalar_as_text(entry.key);
        if (!name) {
            unconvertible(entry.key, path, "a screw name");
        }
        // Built before the name is moved into the result, because the messages for the direction
        // still need it.
        const std::string screw_path = join(path, *name);
        const double toward = to_double_setting(entry.value, screw_path);
        if (!std::isfinite(toward)) {
            out_of_range(entry.value, screw_path, "a finite direction in degrees");
        }
        screws.push_back({std::move(*name), toward});
        // The screw keeps its direction as written; only this copy is brought into one turn. fmod
        // keeps the sign of its first argument, so -90 stays -90 and needs the added 360 to become
        // 270, while 450 becomes 90.
        const double reduced = std::fmod(toward, 360.0);
        around.push_back(reduced < 0.0 ? reduced + 360.0 : reduced);
    }
    // Neighbours on the circle must be adjacent for the gap check. Sorting this separate list
    // leaves the screws themselves in file order.
    std::sort(around.begin(), around.end());
    for (std::size_t i = 0; i < around.size(); ++i) {
        const double from = around[i];
        // The last screw is compared with the first one a full turn on. Screws at 0, 120 and 240
        // leave three gaps of 120 and pass; at 0, 90 and 180 the last gap runs from 180 to 360 and
        // is refused. A single screw leaves a gap of 360, and two at 0 and 180 leave 180 each, so
        // at least three are needed.
        const double to = i + 1 < around.size() ? around[i + 1] : around[0] + 360.0;
        if (to - from >= 180.0) {
            throw SettingsError("Configuration key \"" + path +
                                "\": no two screws enclose the directions from " + format_g6(from) + "° to " +
                                format_g6(std::fmod(to, 360.0)) +
                                "°; the screws must leave no gap of 180° or more.");
        }
    }
    return screws;
}

// An adjuster counted in its plain unit (`plain_word`: mm for the concentricity, degrees for the
// angularity) or in turns of its screws.
[[nodiscard]] AdjusterSetup adjuster_from(const ConfigValue& group, const std::string& group_path,
                                          std::string_view key, AdjusterUnit plain_unit,
                                          std::string_view plain_word) {
    const ConfigValue& value = require_mapping(group, group_path, key);
    const std::string path = join(group_path, key);
    const ConfigValue& unit_value = require(value, path, "unit");
    const std::string unit_path = join(path, "unit");
    const std::string expected = std::string(plain_word) + " or turns";
    if (!unit_value.is(ConfigKind::text)) {
        unconvertible(unit_value, unit_path, expected);
    }
    AdjusterSetup setup;
    // In the plain unit the setup is complete: pitch and screws are neither required nor read, and
    // keep their zero and empty defaults.
    if (unit_value.as_text() == plain_word) {
        setup.unit = plain_unit;
        return setup;
    }
    if (unit_value.as_text() != "turns") {
        unconvertible(unit_value, unit_path, expected);
    }
    setup.unit = AdjusterUnit::turn;
    setup.pitch_mm = dimension(value, path, "pitch");
    // Only a tilt needs the lever to turn screw travel into an angle. For the concentricity the
    // radius stays 0 and a "lever_radius" key is not looked at.
    if (plain_unit == AdjusterUnit::degree) {
        setup.lever_radius_mm = dimension(value, path, "lever_radius");
    }
    setup.screws = screws_from(require(value, path, "screws"), join(path, "screws"));
    return setup;
}

[[nodiscard]] std::optional<AdjustmentFixture> adjustment_fixture_from(const ConfigValue& document) {
    // Only a missing key means no fixture. A key with a null value goes on to require_mapping and
    // is refused, unlike in the optional groups `acceptance` and `history`.
    if (document.find("adjustment") == nullptr) {
        return std::nullopt;
    }
    const std::string path = "adjustment";
    const ConfigValue& group = require_mapping(document, "", path);
    AdjustmentFixture f;
    // Must be read before the plane heights, which are checked against it.
    f.free_length_mm = dimension(group, path, "free_length");
    const auto plane_height = [&](std::string_view key) {
        const std::string key_path = join(path, key);
        const ConfigValue& value = require(group, path, key);
        const double z = to_dimension(value, key_path);
        // to_dimension has already ensured a finite height above 0, so this adds the upper end:
        // with a free length of 100, a height of 99.9 passes and 100 is refused.
        if (!(z < f.free_length_mm)) {
            out_of_range(value, key_path, "above 0 and below free_length");
        }
        return z;
    };
    f.plane_a_height_mm = plane_height("plane_a_height");
    f.plane_b_height_mm = plane_height("plane_b_height");
    // Either plane may be the higher one; only exactly equal heights are refused.
    if (f.plane_b_height_mm == f.plane_a_height_mm) {
        throw SettingsError("Configuration key \"adjustment.plane_b_height\": plane B must lie at another "
                            "height than plane A, or the offset and the tilt can't be told apart.");
    }
    f.gauge_radius_mm = dimension(group, path, "gauge_radius");
    // The one dimension that may be 0, which puts the pivot level with the upper grip face.
    f.pivot_height_mm = dimension(group, path, "pivot_height", true);
    f.strain_per_unit = dimension(group, path, "strain_per_unit");
    f.concentricity = adjuster_from(group, path, "concentricity", AdjusterUnit::millimetre, "mm");
    f.angularity = adjuster_from(group, path, "angularity", AdjusterUnit::degree, "degrees");
    return f;
}

// The class tables.

class ClassTableReader {
public:
    // `limit_key` is the key of the class limit: eps_b_mag or max_percent.
    [[nodiscard]] std::vector<AlignmentClass> table(const ConfigValue& value, const std::string& path,
                                                    std::string_view limit_key) {
        // The rows keep the order of the file and are not sorted by limit. An empty sequence is
        // accepted and gives an empty table.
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
            // The limit's key differs between the tables, so it comes from the caller and appears
            // in the messages. An infinite limit is accepted, as to_double_setting lets it
            // through.
            row.limit = to_double_setting(require(entry, entry_path, limit_key), join(entry_path, limit_key));
            row.color = to_color(require(entry, entry_path, "color"), join(entry_path, "color"));
            classes.push_back(std::move(row));
        }
        return classes;
    }

    // Has no limit to read, but its name goes through the same helper and so counts toward the
    // same total of bytes as the table rows.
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
    // A class name: text, or another scalar shown as text (integers in decimal).
    [[nodiscard]] std::string name(const ConfigValue& entry, const std::string& entry_path) {
        const std::string name_path = join(entry_path, "name");
        const ConfigValue& value = require(entry, entry_path, "name");
        std::optional<std::string> text = scalar_as_text(value);
        if (!text) {
            unconvertible(value, name_path, "a class name");
        }
        // Added before the check, so the name that crosses the cap is the one reported. Repeated
        // names count each time, because each row holds its own copy.
        name_bytes_ += text->size();
        if (name_bytes_ > MAX_CLASS_NAME_BYTES) {
            throw SettingsError("Configuration key \"" + name_path + "\": the class names together exceed " +
                                std::to_string(MAX_CLASS_NAME_BYTES / (1024 * 1024)) + " MiB.");
        }
        // The explicit move is needed because `*text` is no plain local variable; without it the
        // string would be copied.
        return std::move(*text);
    }

    // Grows over the life of the reader, so the cap holds for all classes only if one reader reads
    // both tables and the out-of-class entry, as settings_from_config does.
    std::size_t name_bytes_ = 0;
};

// The acceptance criteria: an optional group; absent (or empty), the shipped criteria and simple
// acceptance stand.

[[nodiscard]] BendingMeasure to_bending_measure(const ConfigValue& value, const std::string& path) {
    // A value that is no text and an unknown word both fall through to the same message, which
    // lists the accepted words. The comparison is exact, capitals included.
    if (value.is(ConfigKind::text)) {
        if (value.as_text() == "vector_magnitude")
            return BendingMeasure::vector_magnitude;
        if (value.as_text() == "largest_gauge_deviation")
            return BendingMeasure::largest_gauge_deviation;
    }
    unconvertible(value, path, "vector_magnitude or largest_gauge_deviation");
}

[[nodiscard]] DecisionRule to_decision_rule(const ConfigValue& value, const std::string& path) {
    if (value.is(ConfigKind::text)) {
        if (value.as_text() == "simple_acceptance")
            return DecisionRule::simple_acceptance;
        if (value.as_text() == "guard_band")
            return DecisionRule::guard_band;
    }
    unconvertible(value, path, "simple_acceptance or guard_band");
}

[[nodiscard]] AcceptanceCriterion criterion_from(const ConfigValue& entry, const std::string& path) {
    if (!entry.is(ConfigKind::mapping)) {
        wrong_shape(entry, path, "a mapping with name, max_percent, from_axial_strain and measure");
    }
    AcceptanceCriterion c;
    const std::string name_path = join(path, "name");
    const ConfigValue& name = require(entry, path, "name");
    std::optional<std::string> text = scalar_as_text(name);
    // An empty name is refused here, whereas a class name may be empty.
    if (!text || text->empty()) {
        unconvertible(name, name_path, "a criterion name");
    }
    if (text->size() > MAX_CLASS_NAME_BYTES) {
        out_of_range(name, name_path,
                     "at most " + std::to_string(MAX_CLASS_NAME_BYTES / (1024 * 1024)) + " MiB");
    }
    c.name = std::move(*text);
    const std::string percent_path = join(path, "max_percent");
    const ConfigValue& percent = require(entry, path, "max_percent");
    c.max_percent = to_double_setting(percent, percent_path);
    // A limit of 0 is refused, while the axial strain below may be 0, which sets no lower bound
    // above zero strain.
    if (!std::isfinite(c.max_percent) || c.max_percent <= 0.0) {
        out_of_range(percent, percent_path, "a finite percent above 0");
    }
    const std::string strain_path = join(path, "from_axial_strain");
    const ConfigValue& strain = require(entry, path, "from_axial_strain");
    c.from_axial_strain = to_double_setting(strain, strain_path);
    if (!std::isfinite(c.from_axial_strain) || c.from_axial_strain < 0.0) {
        out_of_range(strain, strain_path, "a finite strain of 0 or more");
    }
    c.measure = to_bending_measure(require(entry, path, "measure"), join(path, "measure"));
    return c;
}

[[nodiscard]] std::vector<AcceptanceCriterion> criteria_from(const ConfigValue& value,
                                                             const std::string& path) {
    // A present but empty list is an error and does not fall back to the shipped criteria; for
    // those, the key has to be left out.
    if (!value.is(ConfigKind::sequence) || value.items().empty()) {
        wrong_shape(value, path, "a sequence of at least one criterion");
    }
    std::vector<AcceptanceCriterion> criteria;
    for (std::size_t i = 0; i < value.items().size(); ++i) {
        const std::string entry_path = path + "[" + std::to_string(i) + "]";
        AcceptanceCriterion c = criterion_from(value.items()[i], entry_path);
        for (const AcceptanceCriterion& earlier : criteria) {
            // Names are compared as text after conversion, so the integer 1 and the text "1"
            // clash. Checking before the push keeps a criterion from being compared with itself.
            if (earlier.name == c.name) {
                throw SettingsError("Configuration key \"" + join(entry_path, "name") + "\": the name " +
                                    quoted_excerpt(c.name, 80) + " is used by an earlier criterion.");
            }
        }
        criteria.push_back(std::move(c));
    }
    return criteria;
}

void read_acceptance(const ConfigValue& document, Settings& s) {
    const ConfigValue* group = document.find("acceptance");
    if (group == nullptr || group->is(ConfigKind::null)) {
        return;
    }
    if (!group->is(ConfigKind::mapping)) {
        wrong_shape(*group, "acceptance", "a mapping");
    }
    // The two keys are independent: either may be given alone and the other keeps its default. A
    // given list replaces the shipped criteria entirely and isn't added to them.
    if (const ConfigValue* criteria = group->find("criteria")) {
        s.ACCEPTANCE_CRITERIA = criteria_from(*criteria, "acceptance.criteria");
    }
    if (const ConfigValue* rule = group->find("decision_rule")) {
        s.DECISION_RULE = to_decision_rule(*rule, "acceptance.decision_rule");
    }
}

// The optional unit of the strains, as the reports name it; "µε" without it.
void read_strain_unit(const ConfigValue& document, Settings& s) {
    const ConfigValue* unit = document.find("strain_unit");
    if (unit == nullptr || unit->is(ConfigKind::null)) {
        return;
    }
    std::optional<std::string> text = scalar_as_text(*unit);
    // The empty result is tested first, since the other two tests dereference it. A number is
    // accepted as a unit name too, by its text form.
    if (!text || text->empty() || text->size() > MAX_STRAIN_UNIT_BYTES) {
        unconvertible(*unit, "strain_unit", "a unit name of 1 to 32 bytes");
    }
    s.STRAIN_UNIT = std::move(*text);
}

// The optional group `history:`: the folder, the interval and the warning ahead of it, in days.
void read_history(const ConfigValue& document, Settings& s) {
    const ConfigValue* group = document.find("history");
    if (group == nullptr || group->is(ConfigKind::null)) {
        return;
    }
    if (!group->is(ConfigKind::mapping)) {
        wrong_shape(*group, "history", "a mapping");
    }
    // Without the key the folder stays empty, which stands for the default place. An empty text is
    // refused, so the default is chosen by leaving the key out.
    if (const ConfigValue* folder = group->find("folder")) {
        std::optional<std::string> text = scalar_as_text(*folder);
        if (!text || text->empty()) {
            unconvertible(*folder, "history.folder", "a folder name");
        }
        s.HISTORY.folder = std::move(*text);
    }
    // Reads one optional count of days: an absent key leaves `into` at its default, and a value is
    // stored only after the check. Both ends are accepted, so the interval may be 1 to 36500 days.
    const auto days = [&](std::string_view key, int low, int& into) {
        const ConfigValue* value = group->find(key);
        if (value == nullptr) {
            return;
        }
        const std::string path = join("history", key);
        const int n = to_int_setting(*value, path);
        if (n < low || n > 36'500) {
            out_of_range(*value, path, std::to_string(low) + " to 36500 days");
        }
        into = n;
    };
    days("interval_days", 1, s.HISTORY.interval_days);
    days("due_soon_days", 0, s.HISTORY.due_soon_days);
    // Compared after both keys are read, so defaults take part. A file that sets only
    // interval_days to 20 fails, because the default of 30 days for due_soon_days is not below it;
    // an interval of 30 or less needs both keys.
    if (s.HISTORY.due_soon_days >= s.HISTORY.interval_days) {
        throw SettingsError(
            "Configuration key \"history.due_soon_days\": " + std::to_string(s.HISTORY.due_soon_days) +
            " must be below history.interval_days (" + std::to_string(s.HISTORY.interval_days) + ").");
    }
}

} // namespace

// Either returns complete settings or throws; a partly filled struct never reaches the caller.
// Values are read in a fixed order, so with several mistakes in a file the operator sees the first
// in this order, not in file order. Keys that aren't asked for are passed over without a message.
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
    // Derived from the converted map, not from the document, so it has to follow the line above.
    s.CHANNELS = channels_of(s.SECTION_MAP);
    s.AUTO_SCALE = to_flag_setting(setting(document, "view", "auto_scale"));
    s.R_FIXED = to_double_setting(setting(document, "view", "fixed_radius"), "view.fixed_radius");
    s.REFRESH_MS = to_int_setting(setting(document, "view", "refresh_ms"), "view.refresh_ms");
    s.MULT_FRAMES = to_int_setting(setting(document, "view", "mult_frames"), "view.mult_frames");
    // Shared by the three calls below, so that their names are counted together.
    ClassTableReader classes;
    s.ALIGNMENT_CLASSES_AXIAL_SMALL =
        classes.table(setting(document, "alignment_classes", "classes_axial_strain_small"),
                      "alignment_classes.classes_axial_strain_small", "eps_b_mag");
    s.ALIGNMENT_CLASSES_AXIAL_BIG =
        classes.table(setting(document, "alignment_classes", "classes_axial_strain_big"),
                      "alignment_classes.classes_axial_strain_big", "max_percent");
    s.ALIGNMENT_OUT_OF_CLASS = classes.out_of_class(setting(document, "alignment_classes", "out_of_class"),
                                                    "alignment_classes.out_of_class");
    // From here on the groups are optional. The three readers that follow write into `s` and rely
    // on its member defaults for whatever the file leaves out.
    s.ADJUSTMENT = adjustment_fixture_from(document);
    read_acceptance(document, s);
    read_strain_unit(document, s);
    read_history(document, s);
    return s;
}
