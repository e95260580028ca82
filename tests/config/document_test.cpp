// Document structure: shapes of the top level, merge keys, duplicate keys, anchors and the inputs
// that must fail the load rather than hang, exhaust memory or pass unnoticed.
#include "config_loader.h"
#include "error_message.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Parses short YAML texts and checks either the resulting ConfigValue tree or the message of the
// ConfigParseError. int_at fetches an integer under a text key and throws with the key's name when
// it is absent or of another kind, so a wrong tree ends the test instead of being read through a
// null pointer. parse_error_of gives the message for a text that must fail. Messages are compared
// whole where line and column matter, and otherwise searched for a telling phrase.
std::int64_t int_at(const ConfigValue& mapping, const char* key) {
    const ConfigValue* v = mapping.find(key);
    if (v == nullptr || !v->is(ConfigKind::integer)) {
        throw std::runtime_error(std::string("no integer under ") + key);
    }
    return *v->as_integer().exact;
}

// A text that loads without an error gives "(no error)", which the last check in TextErrors uses
// to show that a text is accepted.
std::string parse_error_of(const std::string& text) {
    return error_message_of<ConfigParseError>([&] { return parse_config_text(text); });
}

TEST(DocumentShape, EmptyOrFalseDocumentIsEmptyMapping) {
    // Besides an empty document, each top-level value that is null, false, zero or empty must come
    // out as a mapping without entries, the empty tagged collections included.
    for (const char* text : {"", "# only a comment\n", "---\n", "~\n", "null\n", "false\n", "0\n", "''\n",
                             "[]\n", "{}\n", "---\n...\n", "!!set {}\n", "!!omap []\n", "!!pairs []\n"}) {
        const ConfigValue doc = parse_config_text(text);
        ASSERT_EQ(doc.kind(), ConfigKind::mapping) << text;
        EXPECT_TRUE(doc.entries().empty()) << text;
    }
}

TEST(DocumentShape, OtherTopLevelsStayAsTheyAre) {
    // One item, a non-empty text or `true` is enough to keep the value's own kind; compare `[]`,
    // `''` and `false` above.
    EXPECT_EQ(parse_config_text("[1]\n").kind(), ConfigKind::sequence);
    EXPECT_EQ(parse_config_text("just text\n").kind(), ConfigKind::text);
    EXPECT_EQ(parse_config_text("true\n").kind(), ConfigKind::boolean);
}

TEST(DocumentShape, SecondDocumentFailsTheLoad) {
    EXPECT_EQ(
        parse_error_of("a: 1\n---\nb: 2\n"),
        "line 2, column 1: a second YAML document begins here; the configuration file must hold exactly one");
    // The second document counts even when nothing follows its marker.
    EXPECT_NE(parse_error_of("--- 1\n--- \n").find("second YAML document"), std::string::npos);
}

TEST(DocumentShape, KeysKeepFileOrderAndTheLastDuplicateWins) {
    const ConfigValue doc = parse_config_text("b: 1\na: 2\nb: 3\n");
    ASSERT_EQ(doc.entries().size(), 2u);
    // A repeated key keeps its first position but takes the last value: b stays in front of a,
    // with 3 instead of 1.
    EXPECT_EQ(doc.entries()[0].key.as_text(), "b");
    EXPECT_EQ(int_at(doc, "b"), 3);
    EXPECT_EQ(int_at(doc, "a"), 2);
}

TEST(DocumentShape, KeysEqualAsValuesAreOneKey) {
    // 010 is octal 8; 1, 1.0 and true are the same key in YAML's model.
    const ConfigValue doc = parse_config_text("8: a\n010: b\n1: c\n1.0: d\ntrue: e\n'1': f\n");
    // The six lines fold into three keys: 8 and 010 end with b, then 1, 1.0 and true end with e.
    // The quoted '1' is text and stays apart with f.
    ASSERT_EQ(doc.entries().size(), 3u);
    EXPECT_EQ(doc.entries()[0].value.as_text(), "b");
    EXPECT_EQ(doc.entries()[1].value.as_text(), "e");
    EXPECT_EQ(doc.find("1")->as_text(), "f");
}

TEST(DocumentShape, LookupMatchesTextKeysOnly) {
    const ConfigValue doc = parse_config_text("on: 1\n'yes': 2\n3: 4\n");
    // An unquoted `on` is a boolean in YAML 1.1, so it can't be found under its spelling or as
    // "true". Quoting makes 'yes' a text key.
    EXPECT_EQ(doc.find("on"), nullptr);
    EXPECT_EQ(doc.find("true"), nullptr);
    EXPECT_EQ(doc.find("3"), nullptr);
    ASSERT_NE(doc.find("yes"), nullptr);
}

TEST(DocumentShape, CollectionAsKeyFailsTheLoad) {
    EXPECT_EQ(parse_error_of("? [1]\n: 2\n"),
              "line 1, column 3: a sequence or mapping cannot be a mapping key");
}

TEST(MergeKey, MergedKeysYieldToExplicitOnes) {
    const ConfigValue doc = parse_config_text("base: &b {x: 1, y: 2}\n"
                                              "use:\n"
                                              "  <<: *b\n"
                                              "  y: 20\n"
                                              "  z: 30\n");
    const ConfigValue& use = *doc.find("use");
    // The count shows that the merged y was replaced, not kept beside the explicit one, and that
    // no entry is left for the merge key itself.
    EXPECT_EQ(use.entries().size(), 3u);
    EXPECT_EQ(int_at(use, "x"), 1);
    EXPECT_EQ(int_at(use, "y"), 20);
    EXPECT_EQ(int_at(use, "z"), 30);
    EXPECT_EQ(use.find("<<"), nullptr);
}

TEST(MergeKey, EarlierAnchorsInASequenceWin) {
    const ConfigValue doc = parse_config_text("a: &a {x: 1}\n"
                                              "b: &b {x: 2, y: 2}\n"
                                              "c: &c {x: 3, y: 3, z: 3}\n"
                                              "use: {<<: [*a, *b, *c], z: 0}\n");
    const ConfigValue& use = *doc.find("use");
    // x comes from a, the first in the list; y comes from b because a has none; the explicit z
    // beats the 3 from c although it is written after the merge.
    EXPECT_EQ(int_at(use, "x"), 1);
    EXPECT_EQ(int_at(use, "y"), 2);
    EXPECT_EQ(int_at(use, "z"), 0);
}

TEST(MergeKey, ExplicitMergeTagAndInlineMappingMerge) {
    // The merged mapping may be written in place; it needs no anchor.
    const ConfigValue doc = parse_config_text("use: {!!merge <<: {x: 1}, y: 2}\n");
    EXPECT_EQ(int_at(*doc.find("use"), "x"), 1);
    EXPECT_EQ(int_at(*doc.find("use"), "y"), 2);
}

TEST(MergeKey, QuotedKeyIsAnOrdinaryKey) {
    const ConfigValue doc = parse_config_text("use: {'<<': {x: 1}}\n");
    ASSERT_NE(doc.find("use")->find("<<"), nullptr);
}

TEST(MergeKey, ValueThatIsNoMappingFailsTheLoad) {
    // The three ways to get it wrong: a scalar, a list with one item that is no mapping, and an
    // alias to a list of numbers.
    for (const char* text : {"use: {<<: 1}\n", "use: {<<: [{x: 1}, 2]}\n", "a: &a [1]\nuse: {<<: *a}\n"}) {
        EXPECT_NE(parse_error_of(text).find("a merge key needs a mapping or a sequence of mappings"),
                  std::string::npos)
            << text;
    }
}

TEST(Anchors, AliasSharesTheAnchoredNode) {
    const ConfigValue doc = parse_config_text("a: &s {k: 1}\nb: *s\n");
    // This asks for the identical node, not an equal copy. Sharing is what keeps the nested
    // aliases of BillionLaughsStaysSmall from growing.
    EXPECT_TRUE(doc.find("a")->same_node(*doc.find("b")));
}

TEST(Anchors, RecursiveAliasFailsTheLoad) {
    EXPECT_EQ(parse_error_of("a: &x [1, *x]\n"),
              "line 1, column 11: an alias refers to a node that contains it (a recursive alias)");
    // The cycle can also run through a merge key: the inner mapping would merge the outer one that
    // contains it.
    EXPECT_NE(parse_error_of("&m {a: {<<: *m}}\n").find("recursive alias"), std::string::npos);
}

TEST(Anchors, BillionLaughsStaysSmall) {
    // Ten levels of ten aliases each would be 10^10 leaves if expanded.
    std::string text = "l0: &l0 [lol, lol, lol, lol, lol, lol, lol, lol, lol, lol]\n";
    for (int level = 1; level <= 10; ++level) {
        // The numbers are named strings, not temporaries: GCC 12 at -O3 takes a literal put before a
        // temporary string for an overlapping copy and warns (-Wrestrict) where nothing overlaps.
        const std::string number = std::to_string(level);
        const std::string previous = std::to_string(level - 1);
        const std::string prev = "*l" + previous;
        text += "l" + number + ": &l" + number + " [";
        for (int i = 0; i < 10; ++i) {
            text += (i == 0 ? "" : ", ") + prev;
        }
        text += "]\n";
    }
    const ConfigValue doc = parse_config_text(text);
    // Only the top level is looked at. Walking down through the aliases would visit the expanded
    // tree that the parser avoided building.
    EXPECT_EQ(doc.find("l10")->items().size(), 10u);
}

TEST(Anchors, MergeLaughsHitTheMergeBudget) {
    // 2000 mappings each merging six copies of one 100-key mapping: 1.2 million copied entries.
    std::string text = "m0: &m0 {";
    for (int i = 0; i < 100; ++i) {
        text += (i == 0 ? "k" : ", k") + std::to_string(i) + ": 0";
    }
    text += "}\n";
    text += "big:\n";
    for (int i = 0; i < 2000; ++i) {
        // All six copies bring the same 100 keys, so each item would end with 100 entries after
        // copying 600. The finished tree would look modest; the copying is the cost.
        text += "  - {<<: [*m0, *m0, *m0, *m0, *m0, *m0]}\n";
    }
    EXPECT_NE(parse_error_of(text).find("merge keys copy more than"), std::string::npos);
}

TEST(ParseErrors, NameLineAndColumn) {
    // An unclosed bracket is reported where the text ends, not where the bracket was opened.
    EXPECT_EQ(parse_error_of("a: 1\nb: [1, 2\n"), "line 3, column 1: end of sequence flow not found");
    EXPECT_EQ(parse_error_of("a: *nowhere\n"), "line 1, column 4: the referenced anchor is not defined");
}

TEST(ParseErrors, DeepNestingIsRefusedNotOverflowed) {
    // The brackets balance, so depth is the only thing wrong. A parser that recurses once per
    // level without a limit could run out of stack here.
    const std::string text = std::string(100000, '[') + std::string(100000, ']');
    EXPECT_NE(parse_error_of(text).find("nested too deeply"), std::string::npos);
}

TEST(TextErrors, InvalidUtf8AndForbiddenCharactersFailTheLoad) {
    EXPECT_EQ(parse_error_of("a: 1\nb: \xff\n"), "line 2, column 4: invalid UTF-8 (byte 0xFF)");
    // Columns count characters, not bytes: the two bytes of é fill column 4, so the bad byte after
    // them is in column 5.
    EXPECT_EQ(parse_error_of("a: \xc3\xa9\xc0\xaf\n"),
              "line 1, column 5: invalid UTF-8 (byte 0xC0)"); // overlong '/'
    EXPECT_EQ(parse_error_of("a: \xed\xa0\x80\n"),
              "line 1, column 4: invalid UTF-8 (byte 0xED)");                                  // surrogate
    EXPECT_EQ(parse_error_of("a: \xe2\x82\n"), "line 1, column 4: invalid UTF-8 (byte 0xE2)"); // cut short
    // The length has to be given, because a std::string made from the bare literal would end
    // before the NUL.
    EXPECT_EQ(parse_error_of(std::string("a: 1\0\n", 6)),
              "line 1, column 5: the character U+0000 is not allowed in YAML");
    // The literal is split because a hex escape takes in every hex digit that follows: "\xbfa"
    // would be read as one escape.
    EXPECT_EQ(parse_error_of("\xef\xbb\xbf"
                             "a: \xc2\xb0\n"),
              "(no error)"); // BOM and a degree sign
}

} // namespace
