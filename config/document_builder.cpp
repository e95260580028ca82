/*
 * Turns the parser's stream of events into one ConfigValue tree. A start event pushes a frame, and
 * the matching end event pops it, builds the finished value and hands it to the frame below;
 * scalars, nulls and aliases are handed over at once. add_node is the single place where a value
 * lands, either in the innermost open collection or, with none open, as the root. Anchored values
 * are kept so that aliases can share them. Anything the configuration may not contain ends the
 * build with a ConfigParseError that carries the position.
 */
#include "document_builder.h"

#include "config_parse_error.h"
#include "yaml11_scalar.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace {

// The long form behind the "!!" shorthand: "!!int" in a file stands for this prefix followed by
// "int".
constexpr std::string_view standard_prefix = "tag:yaml.org,2002:";

// The tags that ask for the usual resolution: "?" for plain scalars and untagged collections, "!"
// for quoted and block scalars (always text) and for the explicit non-specific tag.
[[nodiscard]] bool is_plain_tag(const std::string& tag) {
    return tag == "?";
}
[[nodiscard]] bool is_non_specific_tag(const std::string& tag) {
    return tag == "!" || tag == "?";
}

// "int" for "tag:yaml.org,2002:int"; nullopt for any other vocabulary.
[[nodiscard]] std::optional<std::string_view> standard_type(const std::string& tag) {
    // The result is a view into the caller's tag, so it must not outlive that string. A tag
    // shorter than the prefix simply compares unequal.
    const std::string_view t = tag;
    if (t.substr(0, standard_prefix.size()) != standard_prefix) {
        return std::nullopt;
    }
    return t.substr(standard_prefix.size());
}

// Puts standard tags back into the short form a user would write, "!!int"; other tags are shown in
// full.
[[nodiscard]] std::string shown_tag(const std::string& tag) {
    if (const std::optional<std::string_view> type = standard_type(tag)) {
        return "!!" + std::string(*type);
    }
    return tag;
}

[[noreturn]] void fail(const YAML::Mark& mark, const std::string& message) {
    throw ConfigParseError(mark_prefix(mark) + message);
}

// Text for messages: at most 40 characters of a scalar.
[[nodiscard]] std::string quoted_excerpt(std::string_view text) {
    constexpr std::size_t limit = 40;
    std::string shown(text.substr(0, limit));
    if (text.size() > limit) {
        shown += "...";
    }
    return "\"" + shown + "\"";
}

// Equal identities mean equal keys: 1, 1.0 and true are one key, as are "010" read as octal and 8.
// Nullopt for keys that equal nothing (NaN).
[[nodiscard]] std::optional<std::string> key_identity(const ConfigValue& key) {
    switch (key.kind()) {
    case ConfigKind::null:
        return std::string("~");
    case ConfigKind::boolean:
        return std::string(key.as_bool() ? "i1" : "i0");
    case ConfigKind::integer: {
        const ConfigInteger& i = key.as_integer();
        if (i.exact) {
            return std::string("i").append(std::to_string(*i.exact));
        }
        std::string digits = "I";
        for (const char c : i.written) {
            if (c != '_' && c != '+') {
                digits += c;
            }
        }
        return digits;
    }
    case ConfigKind::real: {
        const double r = key.as_real();
        if (std::isnan(r)) {
            return std::nullopt;
        }
        constexpr double two_63 = 9223372036854775808.0;
        if (std::trunc(r) == r && r >= -two_63 && r < two_63) {
            return std::string("i").append(std::to_string(static_cast<std::int64_t>(r)));
        }
        std::uint64_t bits = 0;
        std::memcpy(&bits, &r, sizeof bits);
        return std::string("r").append(std::to_string(bits));
    }
    case ConfigKind::text:
        return "s" + key.as_text();
    case ConfigKind::timestamp:
        return "t" + key.as_text();
    case ConfigKind::binary:
        return "b" + key.as_text();
    case ConfigKind::sequence:
    case ConfigKind::mapping:
    case ConfigKind::set:
    case ConfigKind::omap:
    case ConfigKind::pairs:
        break;
    }
    return std::nullopt;
}

// Any scalar will do, null and NaN included; collections are refused because they have no key
// identity to compare by.
[[nodiscard]] bool usable_as_key(const ConfigValue& key) {
    switch (key.kind()) {
    case ConfigKind::sequence:
    case ConfigKind::mapping:
    case ConfigKind::set:
    case ConfigKind::omap:
    case ConfigKind::pairs:
        return false;
    default:
        return true;
    }
}

} // namespace

std::string mark_prefix(const YAML::Mark& mark) {
    if (mark.is_null()) {
        return {};
    }
    return "line " + std::to_string(mark.line + 1) + ", column " + std::to_string(mark.column + 1) + ": ";
}

void DocumentBuilder::OnDocumentStart(const YAML::Mark& mark) {
    if (++documents_ > 1) {
        fail(mark, "a second YAML document begins here; the configuration file must hold exactly one");
    }
}

// True only when the next node would be a key, that is inside a mapping or set with no key or
// merge waiting for its value. OnScalar needs this so that "<<" starts a merge only in key
// position, not as a value or list item.
bool DocumentBuilder::expecting_key() const {
    if (stack_.empty()) {
        return false;
    }
    const Frame& top = stack_.back();
    return (top.type == CollectionType::mapping || top.type == CollectionType::set) && !top.pending_key &&
           !top.pending_merge;
}

// Anchor 0 means that the node has none. The handle is stored, not a copy of the tree, so aliases
// share the node.
void DocumentBuilder::remember(YAML::anchor_t anchor, const ConfigValue& value) {
    if (anchor != 0) {
        anchors_[anchor] = value;
    }
}

// In a mapping, nodes arrive alternately as key and value, and the pending fields tell which is
// due. For "a: 1", the text "a" finds nothing pending and becomes pending_key; 1 then completes
// the entry and clears it. A waiting merge takes the next node as its source instead. Sequences
// just append.
void DocumentBuilder::add_node(const ConfigValue& value, const YAML::Mark& mark) {
    if (stack_.empty()) {
        root_ = value;
        return;
    }
    Frame& top = stack_.back();
    if (top.type == CollectionType::sequence || top.type == CollectionType::omap ||
        top.type == CollectionType::pairs) {
        top.items.push_back(value);
        return;
    }
    if (top.pending_merge) {
        top.merges.push_back({value, top.key_mark});
        top.pending_merge = false;
        return;
    }
    if (top.pending_key) {
        top.entries.push_back({std::move(*top.pending_key), value});
        top.pending_key.reset();
        return;
    }
    if (!usable_as_key(value)) {
        fail(mark, "a sequence or mapping cannot be a mapping key");
    }
    top.pending_key = value;
    // Kept for errors that are found only when the mapping ends, such as a merge with an
    // unsuitable source.
    top.key_mark = mark;
}

void DocumentBuilder::OnNull(const YAML::Mark& mark, YAML::anchor_t anchor) {
    remember(anchor, ConfigValue());
    add_node(ConfigValue(), mark);
}

void DocumentBuilder::OnAlias(const YAML::Mark& mark, YAML::anchor_t anchor) {
    // Checked before the lookup because a collection enters anchors_ only when it ends; otherwise
    // "&a [*a]" would be reported as an unknown anchor.
    if (open_anchors_.count(anchor) != 0) {
        fail(mark, "an alias refers to a node that contains it (a recursive alias)");
    }
    const auto found = anchors_.find(anchor);
    if (found == anchors_.end()) {
        fail(mark, "an alias refers to an unknown anchor");
    }
    add_node(found->second, mark);
}

// The order of the cases matters. A merge key is caught first, before "<<" can be resolved as a
// value. Untagged plain scalars are then typed by their content, quoted ones stay text, so "12" in
// quotes is not a number, and standard tags force a type. The remaining branches only choose the
// fitting error.
void DocumentBuilder::OnScalar(const YAML::Mark& mark, const std::string& tag, YAML::anchor_t anchor,
                               const std::string& value) {
    const std::optional<std::string_view> type = standard_type(tag);
    const bool merge_tag = type && *type == "merge";
    if (expecting_key() && ((is_plain_tag(tag) && value == "<<") || merge_tag)) {
        // No node is added here, but the anchor still needs a value. An alias to it yields the
        // text "<<" as an ordinary key, since OnAlias does not start merges.
        remember(anchor, ConfigValue::text(value));
        stack_.back().pending_merge = true;
        stack_.back().key_mark = mark;
        return;
    }
    ConfigValue resolved;
    if (is_plain_tag(tag)) {
        try {
            resolved = resolve_plain_scalar(value);
        } catch (const ScalarError& e) {
            // The scalar readers receive only the text, so the position is added here.
            fail(mark, e.what());
        }
    } else if (is_non_specific_tag(tag)) {
        resolved = ConfigValue::text(value);
    } else if (type && is_standard_scalar_type(*type)) {
        try {
            std::optional<ConfigValue> constructed = construct_tagged_scalar(*type, value);
            if (!constructed) {
                fail(mark, quoted_excerpt(value) + " is not a valid " + shown_tag(tag));
            }
            resolved = std::move(*constructed);
        } catch (const ScalarError& e) {
            fail(mark, e.what());
        }
    } else if (merge_tag) {
        // The tag in key position was handled at the top, so here it stands on a value, a list
        // item or the root.
        fail(mark, "the tag !!merge belongs on a mapping key");
    } else if (type &&
               (*type == "seq" || *type == "map" || *type == "omap" || *type == "pairs" || *type == "set")) {
        fail(mark, "the tag " + shown_tag(tag) + " cannot be given to a scalar");
    } else {
        fail(mark, "the tag " + shown_tag(tag) + " is not a standard YAML type");
    }
    remember(anchor, resolved);
    add_node(resolved, mark);
}

// The anchor counts as open until the end event, which is how OnAlias recognises a node that
// refers to itself.
void DocumentBuilder::open(CollectionType type, const YAML::Mark& mark, YAML::anchor_t anchor) {
    Frame frame;
    frame.type = type;
    frame.anchor = anchor;
    frame.mark = mark;
    stack_.push_back(std::move(frame));
    if (anchor != 0) {
        open_anchors_.insert(anchor);
    }
}

void DocumentBuilder::OnSequenceStart(const YAML::Mark& mark, const std::string& tag, YAML::anchor_t anchor,
                                      YAML::EmitterStyle::value /*style*/) {
    CollectionType type = CollectionType::sequence;
    if (!is_non_specific_tag(tag)) {
        const std::optional<std::string_view> t = standard_type(tag);
        if (t && *t == "omap") {
            type = CollectionType::omap;
        } else if (t && *t == "pairs") {
            type = CollectionType::pairs;
        } else if (!t || *t != "seq") {
            // Tells a known type in the wrong place from an unknown one: "!!map [1]" cannot be
            // given to a sequence, "!foo [1]" is not a standard type.
            fail(mark, "the tag " + shown_tag(tag) +
                           (t && (is_standard_scalar_type(*t) || *t == "map" || *t == "set" || *t == "merge")
                                ? " cannot be given to a sequence"
                                : " is not a standard YAML type"));
        }
    }
    open(type, mark, anchor);
}

void DocumentBuilder::OnMapStart(const YAML::Mark& mark, const std::string& tag, YAML::anchor_t anchor,
                                 YAML::EmitterStyle::value /*style*/) {
    CollectionType type = CollectionType::mapping;
    if (!is_non_specific_tag(tag)) {
        const std::optional<std::string_view> t = standard_type(tag);
        if (t && *t == "set") {
            type = CollectionType::set;
        } else if (!t || *t != "map") {
            fail(mark, "the tag " + shown_tag(tag) +
                           (t && (is_standard_scalar_type(*t) || *t == "seq" || *t == "omap" ||
                                  *t == "pairs" || *t == "merge")
                                ? " cannot be given to a mapping"
                                : " is not a standard YAML type"));
        }
    }
    open(type, mark, anchor);
}

ConfigValue DocumentBuilder::finish_sequence(Frame& frame) const {
    if (frame.type == CollectionType::sequence) {
        return ConfigValue::sequence(std::move(frame.items));
    }
    // Items are already finished mappings with equal keys folded, so {a: 1, a: 2} counts as one
    // entry and passes, while {a: 1, b: 2} fails.
    for (const ConfigValue& item : frame.items) {
        if (!item.is(ConfigKind::mapping) || item.entries().size() != 1) {
            fail(frame.mark, std::string("every item of ") +
                                 (frame.type == CollectionType::omap ? "!!omap" : "!!pairs") +
                                 " must be a mapping of one key");
        }
    }
    return frame.type == CollectionType::omap ? ConfigValue::omap(std::move(frame.items))
                                              : ConfigValue::pairs(std::move(frame.items));
}

// Lines up merged and own entries in rising priority, then folds equal keys. With a base of {x: 1,
// y: 2}, the mapping {<<: base, y: 3} is lined up as x: 1, y: 2, y: 3 and ends as {x: 1, y: 3}. Of
// several merge keys in one mapping, the later one wins.
ConfigValue DocumentBuilder::finish_mapping(Frame& frame) {
    // Merged entries come first so that the mapping's own keys override them; within one sequence
    // of merged mappings the earlier ones override the later ones.
    ConfigValue::Mapping combined;
    for (const MergeSource& source : frame.merges) {
        std::vector<ConfigValue> group;
        if (source.value.is(ConfigKind::mapping)) {
            group.push_back(source.value);
        } else if (source.value.is(ConfigKind::sequence)) {
            const ConfigValue::Sequence& items = source.value.items();
            // Walked backwards because the later entry wins below: for [A, B] the group is B, A,
            // so A overrides B.
            for (auto it = items.rbegin(); it != items.rend(); ++it) {
                if (!it->is(ConfigKind::mapping)) {
                    fail(source.mark, "a merge key needs a mapping or a sequence of mappings");
                }
                group.push_back(*it);
            }
        } else {
            fail(source.mark, "a merge key needs a mapping or a sequence of mappings");
        }
        for (const ConfigValue& merged : group) {
            // Aliases share nodes but merges copy entries, so a short file could demand a great
            // deal of memory: 1,000 mappings that each merge one of 1,000 entries copy a million.
            // The count runs on across mappings, includes entries later overridden, and is checked
            // before the copy is made.
            merged_entries_ += merged.entries().size();
            if (merged_entries_ > merged_entry_budget) {
                fail(source.mark, "merge keys copy more than " + std::to_string(merged_entry_budget) +
                                      " entries in this file");
            }
            combined.insert(combined.end(), merged.entries().begin(), merged.entries().end());
        }
    }
    if (combined.empty()) {
        combined = std::move(frame.entries);
    } else {
        // Own entries can be moved since the frame is done with; merged ones had to be copied
        // because their node is shared.
        combined.insert(combined.end(), std::make_move_iterator(frame.entries.begin()),
                        std::make_move_iterator(frame.entries.end()));
    }

    // The last of equal keys wins, at the place where the key first appeared.
    ConfigValue::Mapping distinct;
    distinct.reserve(combined.size());
    std::unordered_map<std::string, std::size_t> position;
    for (ConfigValue::Entry& entry : combined) {
        const std::optional<std::string> identity = key_identity(entry.key);
        if (identity) {
            // The index recorded is the slot the entry is about to take. On a repeat only the
            // value is replaced, so {1: a, true: b} ends as the single key 1 with value b. Keys
            // without an identity, such as NaN, skip this and are all kept.
            const auto [it, inserted] = position.try_emplace(*identity, distinct.size());
            if (!inserted) {
                distinct[it->second].value = std::move(entry.value);
                continue;
            }
        }
        distinct.push_back(std::move(entry));
    }
    return frame.type == CollectionType::set ? ConfigValue::set(std::move(distinct))
                                             : ConfigValue::mapping(std::move(distinct));
}

void DocumentBuilder::OnSequenceEnd() {
    // Taken off the stack first so that add_node reaches the enclosing collection and not this
    // one. Needs a matching start event, as back() on an empty stack is undefined.
    Frame frame = std::move(stack_.back());
    stack_.pop_back();
    const ConfigValue value = finish_sequence(frame);
    open_anchors_.erase(frame.anchor);
    remember(frame.anchor, value);
    add_node(value, frame.mark);
}

void DocumentBuilder::OnMapEnd() {
    // Must run while the frame is still on the stack, since add_node completes the top frame. A
    // waiting key gets null as its value; a waiting merge gets null as its source, which
    // finish_mapping rejects.
    if (stack_.back().pending_key || stack_.back().pending_merge) {
        // yaml-cpp reports a key without value as a null value, so this is only a safeguard.
        add_node(ConfigValue(), stack_.back().mark);
    }
    Frame frame = std::move(stack_.back());
    stack_.pop_back();
    const ConfigValue value = finish_mapping(frame);
    // The anchor changes from open to known before later events arrive, so aliases after this
    // point find the finished value.
    open_anchors_.erase(frame.anchor);
    remember(frame.anchor, value);
    add_node(value, frame.mark);
}
