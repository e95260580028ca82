#pragma once
// Turns yaml-cpp's parse events of one document into a ConfigValue tree: YAML 1.1 resolution of
// plain scalars, explicit standard tags, anchors shared rather than copied, merge keys, and the last
// of duplicate keys winning. Throws ConfigParseError, with line and column, at the first problem.

#include "config_value.h"

#include <yaml-cpp/eventhandler.h>
#include <yaml-cpp/mark.h>

#include <cstddef>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

class DocumentBuilder final : public YAML::EventHandler {
public:
    /// Entries that merge keys may copy into mappings, over the whole document; merging the same
    /// anchors again and again can otherwise grow the tree far beyond the file's size.
    static constexpr std::size_t merged_entry_budget = 1'000'000;

    /// The document's top-level value; null for an empty document.
    [[nodiscard]] const ConfigValue& root() const { return root_; }
    /// Whether a document began; false for a file without any.
    [[nodiscard]] bool saw_document() const { return documents_ > 0; }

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

    struct MergeSource {
        ConfigValue value;
        YAML::Mark mark;
    };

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
    std::map<YAML::anchor_t, ConfigValue> anchors_;
    std::set<YAML::anchor_t> open_anchors_;
    std::size_t merged_entries_ = 0;
};

/// "line L, column C: " for a parser mark (counted from 0), or nothing when the mark is unknown.
[[nodiscard]] std::string mark_prefix(const YAML::Mark& mark);
