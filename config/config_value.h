#pragma once
// Configuration: depends on the strain analysis types, the shared text forms and yaml-cpp only;
// no Qt, no device code.
//
// The value model, between the YAML text and the settings: the parsed configuration document as a
// tree of resolved YAML 1.1 values, and how a value reads in messages. Nodes are immutable and
// shared: an alias in the file refers to the very node of its anchor, so a file that references one
// anchor many times stays as small in memory as it is on disk.

#include "number_reading.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// The YAML 1.1 standard type a node resolved to.
enum class ConfigKind {
    null,
    boolean,
    integer,
    real,
    text,
    sequence,
    mapping,
    timestamp, ///< kept as written; no setting takes one
    binary,    ///< decoded bytes; no setting takes one
    set,       ///< a mapping whose values are ignored
    omap,      ///< a sequence of one-entry mappings
    pairs,     ///< a sequence of one-entry mappings
};

/// An integer as written in the file. Files may hold integers beyond 64 bits; those keep no exact
/// value, so a conversion can say "out of range" instead of wrapping.
struct ConfigInteger {
    std::optional<std::int64_t> exact; ///< empty when the value lies outside the 64-bit range
    double approximate = 0.0;          ///< nearest double; +-inf beyond the double range
    std::string written;               ///< the source text, for messages about values without `exact`

    [[nodiscard]] static ConfigInteger from(std::int64_t value);
    /// The integer read from `written`; `exact` is set only when the signed value fits 64 bits.
    [[nodiscard]] static ConfigInteger from(const IntegerReading& reading, std::string written);
    /// Plain decimal when exact, the source text otherwise.
    [[nodiscard]] std::string to_string() const;
};

class ConfigValue {
public:
    struct Entry;
    using Sequence = std::vector<ConfigValue>;
    using Mapping = std::vector<Entry>; ///< file order, keys distinct

    /// A null value.
    ConfigValue();

    [[nodiscard]] static ConfigValue boolean(bool value);
    [[nodiscard]] static ConfigValue integer(ConfigInteger value);
    [[nodiscard]] static ConfigValue integer(std::int64_t value);
    [[nodiscard]] static ConfigValue real(double value);
    [[nodiscard]] static ConfigValue text(std::string value);
    [[nodiscard]] static ConfigValue timestamp(std::string written);
    [[nodiscard]] static ConfigValue binary(std::string bytes);
    [[nodiscard]] static ConfigValue sequence(Sequence items);
    [[nodiscard]] static ConfigValue mapping(Mapping entries);
    [[nodiscard]] static ConfigValue set(Mapping entries);
    [[nodiscard]] static ConfigValue omap(Sequence items);
    [[nodiscard]] static ConfigValue pairs(Sequence items);

    [[nodiscard]] ConfigKind kind() const;
    [[nodiscard]] bool is(ConfigKind k) const { return kind() == k; }

    /// Accessors for the value of the matching kind; calling one for another kind throws std::logic_error.
    [[nodiscard]] bool as_bool() const;
    [[nodiscard]] const ConfigInteger& as_integer() const;
    [[nodiscard]] double as_real() const;
    /// Text, timestamp (as written) or binary (decoded bytes).
    [[nodiscard]] const std::string& as_text() const;
    /// Items of a sequence, omap or pairs.
    [[nodiscard]] const Sequence& items() const;
    /// Entries of a mapping or set.
    [[nodiscard]] const Mapping& entries() const;

    /// The value under the text key `key` of a mapping; keys that resolved to another type (a
    /// boolean `on`, an integer `1`) never match. Null when absent or when this is not a mapping.
    [[nodiscard]] const ConfigValue* find(std::string_view key) const;

    /// False for null, false, zero, an empty text and an empty collection (also an empty !!set,
    /// !!omap or !!pairs); true otherwise.
    [[nodiscard]] bool truthy() const;

    /// Whether both handles share one node (an alias and its anchor do).
    [[nodiscard]] bool same_node(const ConfigValue& other) const { return data_ == other.data_; }

private:
    struct Data;
    explicit ConfigValue(std::shared_ptr<const Data> data);
    std::shared_ptr<const Data> data_; // null means a null value
};

struct ConfigValue::Entry {
    ConfigValue key;
    ConfigValue value;
};

/// Equal identities mean equal mapping keys: 1, 1.0 and true are one key, as are 010 (octal) and 8;
/// the kind is part of the identity, so the integer 1 and the text "1" differ. Nullopt for keys that
/// equal nothing, not even themselves (NaN), and for collections.
[[nodiscard]] std::optional<std::string> key_identity(const ConfigValue& key);

/// `text` in double quotes for messages, cut after `limit` bytes ("..."), with quotes, backslashes
/// and control characters escaped.
[[nodiscard]] std::string quoted_excerpt(std::string_view text, std::size_t limit);

/// A short description for error messages: `integer 12`, `text "fast"`, `a sequence of 3 items`.
/// Long texts are cut, control characters escaped.
[[nodiscard]] std::string describe_value(const ConfigValue& value);

/// A scalar as an operator reads it: text unchanged, integers in decimal, reals in their shortest
/// exact form (3.0, 0.1, inf), booleans as true/false, timestamps as written. Nullopt for null,
/// binary data and collections.
[[nodiscard]] std::optional<std::string> scalar_as_text(const ConfigValue& value);
