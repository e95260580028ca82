/*
 * Scans the whole text with find_text_problem, then lets yaml-cpp drive a DocumentBuilder through
 * its event methods. A start event pushes a Frame on stack_; scalars, nulls and aliases go through
 * add_node into the top frame; an end event pops the frame, finishes it into a ConfigValue and
 * gives that to the parent frame, or to root_ when none is left. Anchored values enter anchors_
 * once complete, and aliases read them from there. A builder serves a single document, since its
 * anchors and counters are not reset between documents.
 */
#include "yaml_document.h"

#include "utf8_text.h"
#include "yaml11_scalar.h"

#include <yaml-cpp/depthguard.h>
#include <yaml-cpp/eventhandler.h>
#include <yaml-cpp/exceptions.h>
#include <yaml-cpp/mark.h>
#include <yaml-cpp/parser.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

// Surrogates, U+FFFE, U+FFFF and DEL (0x7F) fall between the ranges. A byte order mark (0xFEFF)
// lies within 0xE000 to 0xFFFD and passes.
[[nodiscard]] bool is_printable(std::uint32_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0x7E) || c == 0x85 ||
           (c >= 0xA0 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

[[nodiscard]] std::string position(std::size_t line, std::size_t column) {
    return "line " + std::to_string(line) + ", column " + std::to_string(column) + ": ";
}

// The first problem of `text` as "line L, column C: ..." (counted from 1, columns in characters):
// bytes that are no UTF-8, and characters YAML 1.1 forbids (control characters such as NUL, which
// also confuse the parser's encoding detection). Nullopt for a text the parser may see.
[[nodiscard]] std::optional<std::string> find_text_problem(std::string_view text) {
    std::size_t line = 1;
    std::size_t column = 1;
    std::size_t offset = 0;
    while (offset < text.size()) {
        const Utf8Char d = decode_utf8_char(text.substr(offset));
        if (d.length == 0) {
            char byte[8];
            // The inner cast to unsigned char keeps a byte such as 0xFF from being sign-extended
            // to 0xFFFFFFFF where char is signed.
            std::snprintf(byte, sizeof byte, "0x%02X",
                          static_cast<unsigned>(static_cast<unsigned char>(text[offset])));
            return position(line, column) + "invalid UTF-8 (byte " + byte + ")";
        }
        if (!is_printable(d.code_point)) {
            char name[16];
            std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(d.code_point));
            return position(line, column) + "the character " + name + " is not allowed in YAML";
        }
        // Only a line feed starts a new line. A carriage return counts as a column, which the line
        // feed of a CR LF pair then resets.
        if (d.code_point == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
        // The length is at least 1 here, because length 0 returned above, so the loop moves
        // forward on each round.
        offset += d.length;
    }
    return std::nullopt;
}

// "line L, column C: " for a parser mark (counted from 0), or nothing when the mark is unknown.
[[nodiscard]] std::string mark_prefix(const YAML::Mark& mark) {
    if (mark.is_null()) {
        return {};
    }
    return "line " + std::to_string(mark.line + 1) + ", column " + std::to_string(mark.column + 1) + ": ";
}

constexpr std::string_view STANDARD_PREFIX = "tag:yaml.org,2002:";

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
    const std::string_view t = tag;
    if (t.substr(0, STANDARD_PREFIX.size()) != STANDARD_PREFIX) {
        return std::nullopt;
    }
    return t.substr(STANDARD_PREFIX.size());
}

// Shortens "tag:yaml.org,2002:int" to "!!int" for messages; a tag outside the standard vocabulary
// is shown in full.
[[nodiscard]] std::string shown_tag(const std::string& tag) {
    if (const std::optional<std::string_view> type = standard_type(tag)) {
        return "!!" + std::string(*type);
    }
    return tag;
}

// Callers rely on this not returning: OnAlias, for one, dereferences its search result right after
// the check that calls fail.
[[noreturn]] void fail(const YAML::Mark& mark, const std::string& message) {
    throw ConfigParseError(mark_prefix(mark) + message);
}

// Scalars in parse messages are cut after this many bytes.
constexpr std::size_t EXCERPT_LIMIT = 40;

// Scalars, null included, may be keys. The test works on the finished value, so an alias to a
// collection is refused like a collection written in place.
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

// Turns yaml-cpp's parse events of one document into a ConfigValue tree. Throws ConfigParseError,
// with line and column, at the first problem.
class DocumentBuilder final : public YAML::EventHandler {
public:
    /// The document's top-level value; null for an empty document.
    [[nodiscard]] const ConfigValue& root() const { return root_; }

    void OnDocumentStart(const YAML::Mark& mark) override;
    void OnDocumentEnd() override {}
    void OnNull(const YAML::Mark& mark, YAML::anchor_t anchor) override;
    void OnAlias(const YAML::Mark& mark, YAML::anchor_t anchor) override;
    void OnScalar(const YAML::Mark& mark, const std::string& tag, YAML::anchor_t anchor,
                  const std::string& value) override;
    void OnSequenceStart(const YAML::Mark& mark, const std::string& tag, YAML::anchor_t anchor,
                         YAML::EmitterStyle::value style) override;
    void OnSequenceEnd() override;
    void OnMapStart(const YAML::Mark& mark, const std::string& tag, YAML::anchor_t anchor,
                    YAML::EmitterStyle::value style) override;
    void OnMapEnd() override;

private:
    enum class CollectionType { sequence, omap, pairs, mapping, set };

    // The value is checked only when the mapping ends, so the position of its "<<" key is kept
    // with it for the error message.
    struct MergeSource {
        ConfigValue value;
        YAML::Mark mark;
    };

    // A collection whose end event has not come yet. For mappings, pending_key and pending_merge
    // say what the next node is: at most one of them is set, and with neither set the next node is
    // a key.
    struct Frame {
        CollectionType type = CollectionType::sequence;
        YAML::anchor_t anchor = 0;
        YAML::Mark mark;
        ConfigValue::Sequence items;     // sequence-like collections
        ConfigValue::Mapping entries;    // mapping-like collections, as written
        std::vector<MergeSource> merges; // values under "<<" keys, in file order
        std::optional<ConfigValue> pending_key;
        bool pending_merge = false;
        YAML::Mark key_mark;
    };

    [[nodiscard]] bool expecting_key() const;
    void add_node(const ConfigValue& value, const YAML::Mark& mark);
    void remember(YAML::anchor_t anchor, const ConfigValue& value);
    void open(CollectionType type, const YAML::Mark& mark, YAML::anchor_t anchor);
    [[nodiscard]] ConfigValue finish_mapping(Frame& frame);
    [[nodiscard]] ConfigValue finish_sequence(Frame& frame) const;

    ConfigValue root_;
    int documents_ = 0;
    std::vector<Frame> stack_;
    // Holds complete values only; a collection is entered at its end event.
    std::map<YAML::anchor_t, ConfigValue> anchors_;
    // Anchors of collections still on the stack. An alias to one of these would need a value that
    // does not exist yet.
    std::set<YAML::anchor_t> open_anchors_;
    // Counts over all mappings of the document, not per mapping, so that many small merges also
    // use up MERGED_ENTRY_BUDGET.
    std::size_t merged_entries_ = 0;
};

void DocumentBuilder::OnDocumentStart(const YAML::Mark& mark) {
    if (++documents_ > 1) {
        fail(mark, "a second YAML document begins here; the configuration file must hold exactly one");
    }
}

// False in sequences, at the top level and after a key, so a "<<" in those places is resolved like
// other plain scalars.
bool DocumentBuilder::expecting_key() const {
    if (stack_.empty()) {
        return false;
    }
    const Frame& top = stack_.back();
    return (top.type == CollectionType::mapping || top.type == CollectionType::set) && !top.pending_key &&
           !top.pending_merge;
}

void DocumentBuilder::remember(YAML::anchor_t anchor, const ConfigValue& value) {
    // yaml-cpp passes anchor 0 for a node without an anchor.
    if (anchor != 0) {
        anchors_[anchor] = value;
    }
}

// Every finished node passes through here, and the state of the top frame decides its role. For
// `a: 1` the first call stores "a" as pending_key and the second call joins it with 1 into an
// entry. Collections must be popped from stack_ before they are added, or they would land in
// themselves.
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
        // Moving the key out leaves the optional engaged, so without the reset the next key would
        // be taken for a value.
        top.pending_key.reset();
        return;
    }
    if (!usable_as_key(value)) {
        fail(mark, "a sequence or mapping cannot be a mapping key");
    }
    top.pending_key = value;
    top.key_mark = mark;
}

void DocumentBuilder::OnNull(const YAML::Mark& mark, YAML::anchor_t anchor) {
    remember(anchor, ConfigValue());
    add_node(ConfigValue(), mark);
}

void DocumentBuilder::OnAlias(const YAML::Mark& mark, YAML::anchor_t anchor) {
    // This test comes before the lookup so that an alias inside its own collection, as in `&a
    // [*a]`, is reported as recursive and not as an unknown anchor.
    if (open_anchors_.count(anchor) != 0) {
        fail(mark, "an alias refers to a node that contains it (a recursive alias)");
    }
    const auto found = anchors_.find(anchor);
    if (found == anchors_.end()) {
        fail(mark, "an alias refers to an unknown anchor");
    }
    add_node(found->second, mark);
}

void DocumentBuilder::OnScalar(const YAML::Mark& mark, const std::string& tag, YAML::anchor_t anchor,
                               const std::string& value) {
    const std::optional<std::string_view> type = standard_type(tag);
    const bool merge_tag = type && *type == "merge";
    // A quoted "<<" carries the tag "!" and therefore stays an ordinary text key. With an explicit
    // !!merge tag the key's text does not matter.
    if (expecting_key() && ((is_plain_tag(tag) && value == "<<") || merge_tag)) {
        // An anchor on the merge key stands for its text. An alias to it goes straight to add_node
        // and so gives a normal key, not another merge.
        remember(anchor, ConfigValue::text(value));
        // The merge key itself never reaches add_node; the flag makes the next node a merge source
        // instead of an entry's value.
        stack_.back().pending_merge = true;
        stack_.back().key_mark = mark;
        return;
    }
    ConfigValue resolved;
    if (is_plain_tag(tag)) {
        try {
            resolved = resolve_plain_scalar(value);
        } catch (const ScalarError& e) {
            fail(mark, e.what());
        }
    } else if (is_non_specific_tag(tag)) {
        resolved = ConfigValue::text(value);
    } else if (type && is_standard_scalar_type(*type)) {
        // Bad text can surface in two ways, as nullopt or as a ScalarError, and both end in a
        // message with a position. The fail inside the try block throws ConfigParseError, which is
        // not a ScalarError and passes the handler below.
        try {
            std::optional<ConfigValue> constructed = construct_tagged_scalar(*type, value);
            if (!constructed) {
                fail(mark, quoted_excerpt(value, EXCERPT_LIMIT) + " is not a valid " + shown_tag(tag));
            }
            resolved = std::move(*constructed);
        } catch (const ScalarError& e) {
            fail(mark, e.what());
        }
    } else if (merge_tag) {
        // Reached when !!merge stands where no key is expected, such as on a value or a sequence
        // item.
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

// Pushes the frame that later nodes fill. The anchor stays in open_anchors_ until the matching end
// event has finished the value.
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
    // Untagged sequences and !!seq keep the default type. The message tells a standard type that
    // does not fit a sequence from a tag that is no standard type at all.
    if (!is_non_specific_tag(tag)) {
        const std::optional<std::string_view> t = standard_type(tag);
        if (t && *t == "omap") {
            type = CollectionType::omap;
        } else if (t && *t == "pairs") {
            type = CollectionType::pairs;
        } else if (!t || *t != "seq") {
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

// Moves the items out of the frame, which must not be used for them afterwards. For !!omap and
// !!pairs, `[{a: 1}, {b: 2}]` is accepted and `[{a: 1, b: 2}]` is refused. The items are finished
// mappings, so their size is taken after merging and after duplicate keys were folded.
ConfigValue DocumentBuilder::finish_sequence(Frame& frame) const {
    if (frame.type == CollectionType::sequence) {
        return ConfigValue::sequence(std::move(frame.items));
    }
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

// Lines up all entries from weakest to strongest, then folds equal keys. For `{<<: [{a: 1}, {a: 2,
// b: 3}], b: 4}` the combined list is a: 2, b: 3, a: 1, b: 4, and the result is a: 1, b: 4. With
// several "<<" keys in one mapping, a later one overrides an earlier one.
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
            // Walking backwards puts the first mapping of the sequence last, where it wins the
            // folding below. An empty sequence adds nothing.
            for (auto it = items.rbegin(); it != items.rend(); ++it) {
                if (!it->is(ConfigKind::mapping)) {
                    fail(source.mark, "a merge key needs a mapping or a sequence of mappings");
                }
                group.push_back(*it);
            }
        } else {
            // A null lands here too, so a "<<" without a value is an error, as are sets, omaps and
            // pairs.
            fail(source.mark, "a merge key needs a mapping or a sequence of mappings");
        }
        for (const ConfigValue& merged : group) {
            // Counted before the entries are appended to `combined` and before duplicates are
            // folded, so overridden entries use up the budget as well. A total of exactly
            // MERGED_ENTRY_BUDGET still passes.
            merged_entries_ += merged.entries().size();
            if (merged_entries_ > MERGED_ENTRY_BUDGET) {
                fail(source.mark, "merge keys copy more than " + std::to_string(MERGED_ENTRY_BUDGET) +
                                      " entries in this file");
            }
            combined.insert(combined.end(), merged.entries().begin(), merged.entries().end());
        }
    }
    if (combined.empty()) {
        combined = std::move(frame.entries);
    } else {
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
            // distinct.size() is the index the entry gets if it is new, which holds because the
            // push_back below follows directly. A repeated key replaces only the value, so the
            // first key and its place stay.
            const auto [it, inserted] = position.try_emplace(*identity, distinct.size());
            if (!inserted) {
                distinct[it->second].value = std::move(entry.value);
                continue;
            }
        }
        // Keys for which key_identity gives nothing also arrive here and are kept without any
        // comparison.
        distinct.push_back(std::move(entry));
    }
    return frame.type == CollectionType::set ? ConfigValue::set(std::move(distinct))
                                             : ConfigValue::mapping(std::move(distinct));
}

void DocumentBuilder::OnSequenceEnd() {
    // The frame leaves the stack first, so that add_node sees the parent on top.
    Frame frame = std::move(stack_.back());
    stack_.pop_back();
    const ConfigValue value = finish_sequence(frame);
    // Erasing anchor 0 does nothing, so collections without an anchor need no test.
    open_anchors_.erase(frame.anchor);
    remember(frame.anchor, value);
    add_node(value, frame.mark);
}

void DocumentBuilder::OnMapEnd() {
    if (stack_.back().pending_key || stack_.back().pending_merge) {
        // yaml-cpp reports a key without value as a null value, so this is only a safeguard.
        add_node(ConfigValue(), stack_.back().mark);
    }
    Frame frame = std::move(stack_.back());
    stack_.pop_back();
    const ConfigValue value = finish_mapping(frame);
    open_anchors_.erase(frame.anchor);
    remember(frame.anchor, value);
    add_node(value, frame.mark);
}

} // namespace

ConfigValue parse_config_text(std::string_view utf8_text) {
    if (const std::optional<std::string> problem = find_text_problem(utf8_text)) {
        throw ConfigParseError(*problem);
    }
    // The parser reads from this stream, so it is declared outside the try block and outlives the
    // parser.
    std::istringstream in{std::string(utf8_text)};
    DocumentBuilder builder;
    try {
        // A ConfigParseError thrown by the builder is no YAML::Exception, so it passes both
        // handlers unchanged with the position it already has.
        YAML::Parser parser(in);
        if (parser.HandleNextDocument(builder)) {
            // Only looks for a second document: the builder refuses it as it begins.
            (void)parser.HandleNextDocument(builder);
        }
    } catch (const YAML::DeepRecursion& e) {
        throw ConfigParseError(mark_prefix(e.mark) + "collections are nested too deeply");
    } catch (const YAML::Exception& e) {
        // Uses msg and not what(), whose text already includes a position of its own.
        throw ConfigParseError(mark_prefix(e.mark) + e.msg);
    }
    // Without a document root_ is still null and takes this path. Any truthy root is returned as
    // it is, even a sequence or a scalar, so callers must check the kind before they read entries.
    if (!builder.root().truthy()) {
        return ConfigValue::mapping({});
    }
    return builder.root();
}
