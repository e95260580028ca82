// Deriving the typed settings: conversions, the channel list and the messages for missing keys and
// unconvertible values.
#include "case_name.h"
#include "config_loader.h"
#include "error_message.h"
#include "settings_from_config.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// Converts configuration text to Settings and compares the typed fields, or the error message when
// the conversion fails. The tests start from one complete configuration: with_line changes a line
// of it, settings_of parses and converts the result, and settings_error_of does the same but
// returns the message of the SettingsError. A case therefore differs from a text that converts in
// little more than the line it is about. Tables of cases cover numbers, flags, section keys and
// messages, and the last tests append an acceptance group to the same text.
const std::string GOOD_CONFIG = R"(device:
  com_port: 3
  sample_frequency: 50
  dll_name: MEGSV86x64.dll
channels:
  section_map:
    A: {e0: 1, e90: 2, e180: 3, e270: 4}
    B: {e0: 5, e90: 6, e180: 7, e270: 8}
view:
  auto_scale: true
  fixed_radius: 200.0
  refresh_ms: 50
  mult_frames: 20
alignment_classes:
  classes_axial_strain_small:
    - {name: "Class 3", eps_b_mag: 30.0, color: [0, 160, 0]}
    - {name: "Class 5", eps_b_mag: 50.0, color: [120, 190, 0]}
  classes_axial_strain_big:
    - {name: "Class 3", max_percent: 3.0, color: [0, 160, 0]}
  out_of_class: {name: "out of class", color: [220, 0, 0]}
)";

// The good configuration with the line that starts with `line_start` replaced by `line`.
std::string with_line(const std::string& line_start, const std::string& line) {
    std::string text = GOOD_CONFIG;
    // The first match anywhere in the text is taken, not just one at a line start, so the argument
    // has to include the indentation and enough of the line to hit the right one.
    const std::size_t at = text.find(line_start);
    if (at == std::string::npos) {
        // Without this, a misspelt line start could leave the good text in place and a case could
        // pass without testing its line.
        throw std::logic_error("no line " + line_start);
    }
    // The replacement stops before the line break, which stays. The new text may itself hold
    // several lines; ending it with a fresh key such as "old:" hands the indented lines that
    // follow to that key, so the document stays well formed.
    text.replace(at, text.find('\n', at) - at, line);
    return text;
}

Settings settings_of(const std::string& text) {
    return settings_from_config(parse_config_text(text));
}

// The argument is built before the lambda runs, so the logic_error from with_line can't be
// mistaken for a settings error; parsing and conversion both happen inside.
std::string settings_error_of(const std::string& text) {
    return error_message_of<SettingsError>([&] { return settings_of(text); });
}

TEST(Settings, GoodConfigurationGivesEverySetting) {
    const Settings s = settings_of(GOOD_CONFIG);
    EXPECT_EQ(s.COM_PORT, 3);
    EXPECT_EQ(s.SAMPLE_FREQUENCY, 50.0);
    EXPECT_EQ(s.DLL_NAME, "MEGSV86x64.dll");
    EXPECT_EQ(s.SECTION_MAP.at("B").at("e270"), 8);
    // The file has no key for this list; it is gathered from the channel numbers in section_map.
    EXPECT_EQ(s.CHANNELS, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_TRUE(s.AUTO_SCALE);
    EXPECT_EQ(s.R_FIXED, 200.0);
    EXPECT_EQ(s.REFRESH_MS, 50);
    EXPECT_EQ(s.MULT_FRAMES, 20);
    ASSERT_EQ(s.ALIGNMENT_CLASSES_AXIAL_SMALL.size(), 2u);
    EXPECT_EQ(s.ALIGNMENT_CLASSES_AXIAL_SMALL[1].name, "Class 5");
    // The small table calls its limit eps_b_mag and the big one max_percent; both end up in limit.
    EXPECT_EQ(s.ALIGNMENT_CLASSES_AXIAL_SMALL[1].limit, 50.0);
    EXPECT_EQ(s.ALIGNMENT_CLASSES_AXIAL_SMALL[1].color, (RgbColor{120, 190, 0}));
    EXPECT_EQ(s.ALIGNMENT_CLASSES_AXIAL_BIG[0].limit, 3.0);
    EXPECT_EQ(s.ALIGNMENT_OUT_OF_CLASS.name, "out of class");
    EXPECT_EQ(s.ALIGNMENT_OUT_OF_CLASS.color, (RgbColor{220, 0, 0}));
}

TEST(Settings, DefaultResourceFileIsComplete) {
    // The first directory is meant not to exist, so the search falls through to the default file
    // in the resource directory.
    const Settings s = settings_from_config(load_config(BaseDirs{"/nonexistent-dir", DEFAULT_RESOURCE_DIR}));
    EXPECT_EQ(s.CHANNELS.size(), 8u);
    EXPECT_FALSE(s.DLL_NAME.empty());
    // The shipped file writes out the criteria that apply without the group.
    EXPECT_EQ(s.ACCEPTANCE_CRITERIA, shipped_acceptance_criteria());
    EXPECT_EQ(s.DECISION_RULE, DecisionRule::simple_acceptance);
}

struct IntCase {
    // The whole replacement line, indentation included, since it takes the place of the old line
    // in the YAML text.
    const char* line;
    int expected;
};

// Printing through std::string puts the line in quotes, which makes its leading and trailing
// spaces visible in a failure.
void PrintTo(const IntCase& c, std::ostream* os) {
    *os << testing::PrintToString(std::string(c.line));
}

class IntegerSetting : public testing::TestWithParam<IntCase> {};

// com_port stands in for the integer settings here: the line passes through the parser first, so
// the result depends both on how YAML resolves the value and on how that kind is then converted.
TEST_P(IntegerSetting, ConvertsCom_port) {
    EXPECT_EQ(settings_of(with_line("  com_port:", GetParam().line)).COM_PORT, GetParam().expected)
        << GetParam().line;
}

// Reals are cut toward zero, so 3.9 gives 3 and -3.9 gives -3. Plain 010 is a YAML octal and gives
// 8, while the quoted '010' is text and is read as decimal 10. Text may have spaces around it and
// single underscores between digits, so ' -1_000 ' is -1000. 2147483647 is the largest value
// accepted; one more is in the error table.
INSTANTIATE_TEST_SUITE_P(
    Conversions, IntegerSetting,
    testing::Values(IntCase{"  com_port: 3.9", 3}, IntCase{"  com_port: -3.9", -3},
                    IntCase{"  com_port: 010", 8}, IntCase{"  com_port: 0x10", 16},
                    IntCase{"  com_port: '50'", 50}, IntCase{"  com_port: ' -1_000 '", -1000},
                    IntCase{"  com_port: '010'", 10}, IntCase{"  com_port: true", 1},
                    IntCase{"  com_port: off", 0}, IntCase{"  com_port: 2147483647", 2147483647},
                    IntCase{"  com_port: 1:30", 90}),
    [](const testing::TestParamInfo<IntCase>& info) { return value_case_name(info.param.line); });

// The table above changes com_port alone, so this shows that a second integer setting accepts
// quoted digits too.
TEST(IntegerSetting, RefreshGivenAsText) {
    EXPECT_EQ(settings_of(with_line("  refresh_ms:", "  refresh_ms: \"50\"")).REFRESH_MS, 50);
}

struct DoubleCase {
    const char* line;
    double expected;
};

void PrintTo(const DoubleCase& c, std::ostream* os) {
    *os << testing::PrintToString(std::string(c.line));
}

class DoubleSetting : public testing::TestWithParam<DoubleCase> {};

TEST_P(DoubleSetting, ConvertsSample_frequency) {
    const double got = settings_of(with_line("  sample_frequency:", GetParam().line)).SAMPLE_FREQUENCY;
    // NaN is unequal to everything, itself included, so a case that expects it needs a check of
    // its own; EXPECT_DOUBLE_EQ would fail.
    if (std::isnan(GetParam().expected)) {
        EXPECT_TRUE(std::isnan(got)) << GetParam().line;
    } else {
        EXPECT_DOUBLE_EQ(got, GetParam().expected) << GetParam().line;
    }
}

// Plain 1e3 is text under YAML 1.1, and it is the conversion from text that makes it 1000. That
// conversion also takes words such as Infinity, -inf and NaN, whereas .nan and -.inf are already
// reals when they arrive. The integer of 30 digits has no exact 64-bit value, so the setting gets
// its approximate one.
INSTANTIATE_TEST_SUITE_P(
    Conversions, DoubleSetting,
    testing::Values(
        DoubleCase{"  sample_frequency: 50", 50.0}, DoubleCase{"  sample_frequency: 2.5", 2.5},
        DoubleCase{"  sample_frequency: yes", 1.0}, DoubleCase{"  sample_frequency: '1_000.5'", 1000.5},
        DoubleCase{"  sample_frequency: ' 1e3 '", 1000.0}, DoubleCase{"  sample_frequency: 1e3", 1000.0},
        DoubleCase{"  sample_frequency: '-2.5E-1'", -0.25}, DoubleCase{"  sample_frequency: '.5'", 0.5},
        DoubleCase{"  sample_frequency: 'Infinity'", INFINITY},
        DoubleCase{"  sample_frequency: '-inf'", -INFINITY}, DoubleCase{"  sample_frequency: 'NaN'", NAN},
        DoubleCase{"  sample_frequency: .nan", NAN}, DoubleCase{"  sample_frequency: -.inf", -INFINITY},
        DoubleCase{"  sample_frequency: 123456789012345678901234567890", 1.2345678901234568e29}),
    [](const testing::TestParamInfo<DoubleCase>& info) { return value_case_name(info.param.line); });

struct FlagCase {
    const char* line;
    bool expected;
};

void PrintTo(const FlagCase& c, std::ostream* os) {
    *os << testing::PrintToString(std::string(c.line));
}

class AutoScale : public testing::TestWithParam<FlagCase> {};

// The setting accepts any kind of value and asks whether it is empty or zero, instead of insisting
// on a boolean.
TEST_P(AutoScale, FollowsTruthiness) {
    EXPECT_EQ(settings_of(with_line("  auto_scale:", GetParam().line)).AUTO_SCALE, GetParam().expected)
        << GetParam().line;
}

// Zero, null, empty text and empty collections are false. The quoted "false" and the plain n are
// both text with something in it, so they are true. [0] is true because it has an item, whatever
// the item is, and .nan is true because it isn't zero.
INSTANTIATE_TEST_SUITE_P(
    Conversions, AutoScale,
    testing::Values(FlagCase{"  auto_scale: no", false}, FlagCase{"  auto_scale: n", true},
                    FlagCase{"  auto_scale: \"false\"", true}, FlagCase{"  auto_scale: Off", false},
                    FlagCase{"  auto_scale: 0", false}, FlagCase{"  auto_scale: 0.0", false},
                    FlagCase{"  auto_scale: ''", false}, FlagCase{"  auto_scale: []", false},
                    FlagCase{"  auto_scale: {}", false}, FlagCase{"  auto_scale:", false},
                    FlagCase{"  auto_scale: 2", true}, FlagCase{"  auto_scale: [0]", true},
                    FlagCase{"  auto_scale: .nan", true}, FlagCase{"  auto_scale: 2001-01-01", true},
                    // Empty standard collections are empty mappings or sequences too.
                    FlagCase{"  auto_scale: !!set {}", false}, FlagCase{"  auto_scale: !!omap []", false},
                    FlagCase{"  auto_scale: !!pairs []", false}, FlagCase{"  auto_scale: !!set {a}", true},
                    FlagCase{"  auto_scale: !!omap [a: 1]", true},
                    FlagCase{"  auto_scale: !!pairs [a: 1]", true}),
    [](const testing::TestParamInfo<FlagCase>& info) { return value_case_name(info.param.line); });

TEST(Channels, ThirdSectionAndDuplicatesCountOnce) {
    const Settings s = settings_of(with_line("    B:", "    B: {e0: 5, e90: 6, e180: 7, e270: 1}\n"
                                                       "    C: {x: 12, y: -3, z: 5}"));
    // Eleven numbers are written: four in A, four in B and three in C. 1 and 5 each occur twice,
    // which leaves nine. The list is ascending, and the negative number is accepted and sorts
    // first.
    EXPECT_EQ(s.CHANNELS, (std::vector<int>{-3, 1, 2, 3, 4, 5, 6, 7, 12}));
    EXPECT_EQ(s.SECTION_MAP.size(), 3u);
}

TEST(Channels, MissingSectionOrGaugeIsNotCheckedHere) {
    // The new line takes the place of section B, so B is gone and C has a single gauge. The
    // conversion still succeeds, which means that code using SECTION_MAP can't count on a certain
    // section or gauge being there.
    const Settings s = settings_of(with_line("    B:", "    C: {e0: 5}"));
    EXPECT_EQ(s.SECTION_MAP.count("B"), 0u);
    EXPECT_EQ(s.CHANNELS, (std::vector<int>{1, 2, 3, 4, 5}));
}

TEST(Channels, IntegerKeysAreKeptApartFromTexts) {
    // 3 and '3' are two sections, 7 and '7' two gauges; only text keys answer a lookup by text.
    const Settings s =
        settings_of(with_line("    B:", "    B: {e0: 5}\n    3: {7: 9, '7': 10}\n    '3': {7: 11}"));
    // MapKey::other names a key that wasn't text in the file, while a plain string names a text
    // key. Section 3 and section '3' can therefore both exist, each with its own gauges.
    EXPECT_EQ(s.SECTION_MAP.at(MapKey::other("3")).at(MapKey::other("7")), 9);
    EXPECT_EQ(s.SECTION_MAP.at(MapKey::other("3")).at("7"), 10);
    EXPECT_EQ(s.SECTION_MAP.at("3").at(MapKey::other("7")), 11);
    // The section '3' holds the integer gauge 7 alone, so a lookup by the text "7" finds nothing
    // there.
    EXPECT_EQ(s.SECTION_MAP.at("3").count("7"), 0u);
    EXPECT_EQ(s.CHANNELS, (std::vector<int>{1, 2, 3, 4, 5, 9, 10, 11}));
}

struct ExtraKeyCase {
    const char* sections; // replaces section B
    // Ascending, as CHANNELS is. 1 to 4 come from section A, which stays in place, and the rest
    // from the replaced text.
    std::vector<int> channels;
};

void PrintTo(const ExtraKeyCase& c, std::ostream* os) {
    *os << testing::PrintToString(std::string(c.sections));
}

class ExtraKeys : public testing::TestWithParam<ExtraKeyCase> {};

// Further sections and gauge keys of any scalar form are allowed; their channels still count.
TEST_P(ExtraKeys, AreAcceptedAndCounted) {
    const Settings s = settings_of(with_line("    B:", GetParam().sections));
    EXPECT_EQ(s.CHANNELS, GetParam().channels);
    // Section A has to stay reachable by text whatever odd keys stand beside it.
    EXPECT_EQ(s.SECTION_MAP.at("A").at("e270"), 4);
}

INSTANTIATE_TEST_SUITE_P(
    AnyScalarForm, ExtraKeys,
    testing::Values(ExtraKeyCase{"    on: {e0: 11}", {1, 2, 3, 4, 11}},
                    ExtraKeyCase{"    ~: {e0: 12}", {1, 2, 3, 4, 12}},
                    ExtraKeyCase{"    1.5: {e0: 13}", {1, 2, 3, 4, 13}},
                    ExtraKeyCase{"    2001-01-01: {e0: 14}", {1, 2, 3, 4, 14}},
                    ExtraKeyCase{"    1: {e0: 15}\n    \"1\": {e0: 16}", {1, 2, 3, 4, 15, 16}},
                    ExtraKeyCase{"    .nan: {e0: 17}\n    .nan: {e0: 18}", {1, 2, 3, 4, 17, 18}},
                    ExtraKeyCase{"    B: {on: 19, ~: 20, 1.5: 21, 2: 22, '2': 23, .nan: 24, .NaN: 25}",
                                 {1, 2, 3, 4, 19, 20, 21, 22, 23, 24, 25}},
                    ExtraKeyCase{"    ? !!binary QQ==\n    : {e0: 26}", {1, 2, 3, 4, 26}}),
    [](const testing::TestParamInfo<ExtraKeyCase>& info) { return case_name(info.param.sections); });

TEST(Channels, LookupByTextNeverFindsAnotherKind) {
    // `on` reads as true and `~` as null, yet neither is the text "true" or "null".
    const Settings s = settings_of(with_line("    B:", "    on: {e0: 5}\n    ~: {'null': 6}"));
    EXPECT_EQ(s.SECTION_MAP.count("true"), 0u);
    EXPECT_EQ(s.SECTION_MAP.count("null"), 0u);
    // The key is kept under the word for its value, true, and not under the spelling on that the
    // file used.
    EXPECT_EQ(s.SECTION_MAP.at(MapKey::other("true")).at("e0"), 5);
    // Here the section key is a real null, but the gauge key is quoted and so answers a lookup by
    // text.
    EXPECT_EQ(s.SECTION_MAP.at(MapKey::other("null")).at("null"), 6);
    EXPECT_EQ(s.SECTION_MAP.count("B"), 0u);
}

TEST(ClassTables, MayBeEmptyAndKeepFileOrder) {
    // The table becomes an empty list, and the rows that belonged to it pass to the added key
    // unused, which the conversion ignores. Leaving that key out would put block rows under a
    // value that is already complete.
    const Settings s =
        settings_of(with_line("  classes_axial_strain_big:", "  classes_axial_strain_big: []\n  unused:"));
    EXPECT_TRUE(s.ALIGNMENT_CLASSES_AXIAL_BIG.empty());
    EXPECT_EQ(s.ALIGNMENT_CLASSES_AXIAL_SMALL[0].name, "Class 3");
}

TEST(ClassTables, ScalarNamesAreShownAsText) {
    // The search text reaches as far as eps_b_mag to mark the row of the small table, because the
    // big table has a row named Class 3 as well. One row is replaced by three, so the checks below
    // use indexes 0 to 2.
    const std::string text = with_line("    - {name: \"Class 3\", eps_b_mag",
                                       "    - {name: 010, eps_b_mag: 1, color: [0, 0, 0]}\n"
                                       "    - {name: 2.50, eps_b_mag: 2, color: [0, 0, 0]}\n"
                                       "    - {name: 3, eps_b_mag: 'inf', color: [0, 0, 0]}");
    const Settings s = settings_of(text);
    // The name shows the value and not its spelling: 010 resolves to the integer 8 before it
    // becomes text, and 2.50 loses its last zero.
    EXPECT_EQ(s.ALIGNMENT_CLASSES_AXIAL_SMALL[0].name, "8");
    EXPECT_EQ(s.ALIGNMENT_CLASSES_AXIAL_SMALL[1].name, "2.5");
    EXPECT_EQ(s.ALIGNMENT_CLASSES_AXIAL_SMALL[2].name, "3");
    // An infinite limit is accepted for a class, unlike the percent of an acceptance criterion,
    // which has to be finite.
    EXPECT_TRUE(std::isinf(s.ALIGNMENT_CLASSES_AXIAL_SMALL[2].limit));
}

// An alias takes two characters in the file but stands for the whole name, so a small file could
// otherwise grow into a great deal of memory once each class holds its own name.
TEST(ClassTables, ManyAliasesOfOneLongNameAreCapped) {
    // The long name is put before the table because YAML needs an anchor to come before the
    // aliases that refer to it.
    std::string text = with_line("  classes_axial_strain_small:", "  long: &n " + std::string(100000, 'x') +
                                                                      "\n  classes_axial_strain_small:");
    std::string rows;
    // 200 rows of 100000 characters make 20000000, while 16 MiB is 16777216, so the limit is
    // passed after 168 of them. No single name comes near it; the sum does.
    for (int i = 0; i < 200; ++i) {
        rows += "    - {name: *n, eps_b_mag: 1, color: [0, 0, 0]}\n";
    }
    // The rows go in just before the big table starts, so they continue the list of the small one.
    text.insert(text.find("  classes_axial_strain_big:"), rows);
    EXPECT_NE(settings_error_of(text).find("the class names together exceed 16 MiB"), std::string::npos);
}

struct ErrorCase {
    // Has to match the first place where this text occurs in the good configuration.
    const char* line_start;
    // Some cases add a second line with an unused key, which takes over the children of the line
    // replaced. That way device: 5 can be tested without breaking the YAML below it.
    const char* line;
    const char* message;
};

void PrintTo(const ErrorCase& c, std::ostream* os) {
    *os << testing::PrintToString(std::string(c.line));
}

class SettingsErrorMessage : public testing::TestWithParam<ErrorCase> {};

TEST_P(SettingsErrorMessage, NamesKeyAndValue) {
    // The whole message is compared, so any change to its wording, the key path or the way a value
    // is shown has to be made in the table too.
    EXPECT_EQ(settings_error_of(with_line(GetParam().line_start, GetParam().line)), GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    Messages, SettingsErrorMessage,
    testing::Values(
        ErrorCase{"  com_port:", "  port: 3", "Missing configuration key \"device.com_port\"."},
        ErrorCase{"  com_port:", "  com_port: 2147483648",
                  "Configuration key \"device.com_port\": integer 2147483648 is out of range (-2147483648 to "
                  "2147483647)."},
        ErrorCase{"  com_port:", "  com_port: 0x1_0000_0000_0000_0000",
                  "Configuration key \"device.com_port\": integer 0x1_0000_0000_0000_0000 is out of range "
                  "(-2147483648 to 2147483647)."},
        ErrorCase{
            "  com_port:", "  com_port: 1.0e+10",
            "Configuration key \"device.com_port\": real 1e+10 is out of range (-2147483648 to 2147483647)."},
        ErrorCase{"  com_port:", "  com_port: .nan",
                  "Configuration key \"device.com_port\": real nan is not an integer."},
        ErrorCase{"  com_port:", "  com_port: COM3",
                  "Configuration key \"device.com_port\": text \"COM3\" is not an integer."},
        ErrorCase{"  com_port:", "  com_port: '3.0'",
                  "Configuration key \"device.com_port\": text \"3.0\" is not an integer."},
        ErrorCase{"  com_port:", "  com_port: '1__0'",
                  "Configuration key \"device.com_port\": text \"1__0\" is not an integer."},
        ErrorCase{
            "  com_port:", "  com_port: ", "Configuration key \"device.com_port\": null is not an integer."},
        ErrorCase{"  sample_frequency:", "  sample_frequency: fast",
                  "Configuration key \"device.sample_frequency\": text \"fast\" is not a number."},
        ErrorCase{"  sample_frequency:", "  sample_frequency: 1e",
                  "Configuration key \"device.sample_frequency\": text \"1e\" is not a number."},
        ErrorCase{"  sample_frequency:", "  sample_frequency: '1_.5'",
                  "Configuration key \"device.sample_frequency\": text \"1_.5\" is not a number."},
        ErrorCase{"  sample_frequency:", "  sample_frequency: [50]",
                  "Configuration key \"device.sample_frequency\": a sequence of 1 item is not a number."},
        ErrorCase{"  dll_name:", "  dll_name: 86",
                  "Configuration key \"device.dll_name\": integer 86 is not a text."},
        ErrorCase{"device:", "device: 5\nold_device:",
                  "Configuration key \"device\" must be a mapping, not integer 5."},
        ErrorCase{
            "  section_map:", "  section_map: [1, 2]\n  old:",
            "Configuration key \"channels.section_map\" must be a mapping of sections, not a sequence of 2 "
            "items."},
        ErrorCase{"    A:", "    A: 1",
                  "Configuration key \"channels.section_map.A\" must be a mapping of gauge "
                  "keys to channel numbers, not integer 1."},
        ErrorCase{
            "    A:", "    A: {e0: 1.5}",
            "Configuration key \"channels.section_map.A.e0\": real 1.5 is not an integer channel number."},
        ErrorCase{
            "    A:", "    A: {e0: '1'}",
            "Configuration key \"channels.section_map.A.e0\": text \"1\" is not an integer channel number."},
        ErrorCase{"    B:", "    3: {7: x}",
                  "Configuration key \"channels.section_map.3.7\": text \"x\" is not an integer channel "
                  "number."},
        ErrorCase{"  refresh_ms:", "  refresh_ms: 50 ms",
                  "Configuration key \"view.refresh_ms\": text \"50 ms\" is not an integer."},
        ErrorCase{
            "  out_of_class:", "  out_of_class: {name: x, color: [1, 2]}",
            "Configuration key \"alignment_classes.out_of_class.color\": a sequence of 2 items is not a "
            "colour [red, green, blue] of three integers 0 to 255."},
        ErrorCase{
            "  out_of_class:", "  out_of_class: {name: x, color: [1, 2, 256]}",
            "Configuration key \"alignment_classes.out_of_class.color[2]\": integer 256 is out of range (0 "
            "to 255)."},
        ErrorCase{
            "  out_of_class:", "  out_of_class: {name: x, color: [1, 2.0, 3]}",
            "Configuration key \"alignment_classes.out_of_class.color[1]\": real 2.0 is not an integer 0 "
            "to 255."},
        ErrorCase{"  out_of_class:", "  out_of_class: {name: ~, color: [1, 2, 3]}",
                  "Configuration key \"alignment_classes.out_of_class.name\": null is not a class name."},
        ErrorCase{"  out_of_class:", "  out_of_class: {color: [1, 2, 3]}",
                  "Missing configuration key \"alignment_classes.out_of_class.name\"."},
        ErrorCase{
            "    - {name: \"Class 5\"", "    - [Class 5, 50.0]",
            "Configuration key \"alignment_classes.classes_axial_strain_small[1]\" must be a mapping with "
            "name, limit and color, not a sequence of 2 items."},
        ErrorCase{"    - {name: \"Class 5\"", "    - {name: \"Class 5\", eps_b_mag: many, color: [0, 0, 0]}",
                  "Configuration key \"alignment_classes.classes_axial_strain_small[1].eps_b_mag\": text "
                  "\"many\" is not a number."},
        ErrorCase{
            "  classes_axial_strain_big:", "  classes_axial_strain_big:\n  unused:",
            "Configuration key \"alignment_classes.classes_axial_strain_big\" must be a sequence of classes, "
            "not null."}),
    [](const testing::TestParamInfo<ErrorCase>& info) { return case_name(info.param.line); });

// Empty text loads as an empty mapping and not as an error, so the failure comes from the
// conversion, which looks for device first.
TEST(SettingsErrorMessage, EmptyFileReportsTheFirstMissingKey) {
    EXPECT_EQ(settings_error_of(""), "Missing configuration key \"device\".");
}

// No key can be named when the document itself has the wrong kind, so the message lists the groups
// that are expected.
TEST(SettingsErrorMessage, NonMappingDocument) {
    EXPECT_EQ(settings_error_of("[1, 2]\n"),
              "The configuration must be a mapping of the groups device, channels, "
              "view and alignment_classes, not a sequence of 2 items.");
}

TEST(SettingsErrorMessage, FirstProblemInDerivationOrderWins) {
    // mult_frames comes after section_map, so the broken section map is reported.
    std::string text = with_line("  mult_frames:", "  mult_frames: lots");
    // with_line starts from the good text each time and would lose the first change, so the second
    // one is made by hand: the part before section A, a broken A, then the part from B on.
    text = text.substr(0, text.find("    A:")) + "    A: {e0: x}\n" + text.substr(text.find("    B:"));
    EXPECT_EQ(
        settings_error_of(text),
        "Configuration key \"channels.section_map.A.e0\": text \"x\" is not an integer channel number.");
}

// The children of the group stay in place under the renamed key, so the message can be about
// nothing but the group's own name.
TEST(SettingsErrorMessage, KeyThatResolvedToBooleanDoesNotMatch) {
    // A group written as "on:" has a boolean key, which no name lookup matches.
    EXPECT_EQ(settings_error_of(with_line("view:", "on:")), "Missing configuration key \"view\".");
}

// ---------------------------------------------------------------------------------------------------
// The acceptance group

TEST(Acceptance, WithoutTheGroupTheShippedCriteriaAndSimpleAcceptance) {
    // A missing group, a group with no value and an empty mapping all mean the same. This leniency
    // is for the group as a whole: a null directly under criteria or decision_rule is an error, as
    // the last test shows.
    for (const char* group : {"", "acceptance:\n", "acceptance: {}\n"}) {
        // The three rounds share the same lines of code, so the trace tells which text a failure
        // belongs to.
        SCOPED_TRACE(group);
        const Settings s = settings_of(GOOD_CONFIG + group);
        ASSERT_EQ(s.ACCEPTANCE_CRITERIA.size(), 3u);
        // The values are name, highest percent, the axial strain from which the criterion applies,
        // and the measure, in that order.
        EXPECT_EQ(s.ACCEPTANCE_CRITERIA[0], (AcceptanceCriterion{"Static tests, ductile metals", 10.0, 1000.0,
                                                                 BendingMeasure::vector_magnitude}));
        EXPECT_EQ(s.ACCEPTANCE_CRITERIA[1].name, "Static tests, brittle metals and composites");
        EXPECT_EQ(s.ACCEPTANCE_CRITERIA[1].max_percent, 8.0);
        EXPECT_EQ(s.ACCEPTANCE_CRITERIA[2].name, "Fatigue tests");
        EXPECT_EQ(s.ACCEPTANCE_CRITERIA[2].max_percent, 5.0);
        EXPECT_EQ(s.DECISION_RULE, DecisionRule::simple_acceptance);
    }
}

TEST(Acceptance, CriteriaInFileOrderAndTheRule) {
    // The group starts at the left margin and the good configuration ends with a line break, so
    // plain appending gives another top-level key.
    const Settings s = settings_of(GOOD_CONFIG + R"(acceptance:
  decision_rule: guard_band
  criteria:
    - {name: Fatigue, max_percent: 5, from_axial_strain: 500, measure: largest_gauge_deviation}
    - {name: 12, max_percent: '7.5', from_axial_strain: 0, measure: vector_magnitude}
)");
    // Order matters in this comparison. The second row also shows the conversions at work: the
    // integer name 12 becomes text, the quoted '7.5' becomes a number, and a strain of 0 is
    // allowed.
    EXPECT_EQ(s.ACCEPTANCE_CRITERIA, (std::vector<AcceptanceCriterion>{
                                         {"Fatigue", 5.0, 500.0, BendingMeasure::largest_gauge_deviation},
                                         {"12", 7.5, 0.0, BendingMeasure::vector_magnitude}}));
    EXPECT_EQ(s.DECISION_RULE, DecisionRule::guard_band);

    // Each key stands alone: a rule without criteria keeps the shipped criteria, and the other way round.
    EXPECT_EQ(settings_of(GOOD_CONFIG + "acceptance: {decision_rule: guard_band}\n").ACCEPTANCE_CRITERIA,
              shipped_acceptance_criteria());
    // The list in the file has a single criterion, the smallest number accepted, and the rule that
    // wasn't given falls back to simple acceptance.
    EXPECT_EQ(settings_of(GOOD_CONFIG +
                          "acceptance:\n  criteria: [{name: x, max_percent: 1, from_axial_strain: 0, "
                          "measure: vector_magnitude}]\n")
                  .DECISION_RULE,
              DecisionRule::simple_acceptance);
}

struct AcceptanceErrorCase {
    // An owning string, because the case with the repeated name is put together at run time from
    // pieces that are gone once the list is built.
    std::string group;
    const char* message;
};

TEST(Acceptance, AMalformedGroupIsAConfigurationError) {
    // A row that is valid by itself. Written twice it gives the duplicate case, where the second
    // row, index 1, is the one reported.
    const std::string one = "{name: x, max_percent: 5, from_axial_strain: 1000, measure: vector_magnitude}";
    // Each case breaks the group in one way and keeps the rest valid, so the message can't depend
    // on the order of the checks. The bounds differ: max_percent has to be finite and above 0, so
    // 0 and NaN both fail, while from_axial_strain may be 0 and fails at -1. A name has to be
    // present, not empty and not used before.
    const std::vector<AcceptanceErrorCase> cases{
        {"acceptance: 5\n", "Configuration key \"acceptance\" must be a mapping, not integer 5."},
        {"acceptance: {criteria: []}\n", "Configuration key \"acceptance.criteria\" must be a sequence of at "
                                         "least one criterion, not a sequence "
                                         "of 0 items."},
        {"acceptance: {criteria: }\n",
         "Configuration key \"acceptance.criteria\" must be a sequence of at least one criterion, not null."},
        {"acceptance: {criteria: [5]}\n", "Configuration key \"acceptance.criteria[0]\" must be a mapping "
                                          "with name, max_percent, from_axial_strain "
                                          "and measure, not integer 5."},
        {"acceptance: {criteria: [{max_percent: 5, from_axial_strain: 0, measure: vector_magnitude}]}\n",
         "Missing configuration key \"acceptance.criteria[0].name\"."},
        {"acceptance: {criteria: [{name: '', max_percent: 5, from_axial_strain: 0, measure: "
         "vector_magnitude}]}\n",
         "Configuration key \"acceptance.criteria[0].name\": text \"\" is not a criterion name."},
        {"acceptance: {criteria: [{name: x, from_axial_strain: 0, measure: vector_magnitude}]}\n",
         "Missing configuration key \"acceptance.criteria[0].max_percent\"."},
        {"acceptance: {criteria: [{name: x, max_percent: ten, from_axial_strain: 0, measure: "
         "vector_magnitude}]}\n",
         "Configuration key \"acceptance.criteria[0].max_percent\": text \"ten\" is not a number."},
        {"acceptance: {criteria: [{name: x, max_percent: 0, from_axial_strain: 0, measure: "
         "vector_magnitude}]}\n",
         "Configuration key \"acceptance.criteria[0].max_percent\": integer 0 is out of range (a finite "
         "percent "
         "above 0)."},
        {"acceptance: {criteria: [{name: x, max_percent: .nan, from_axial_strain: 0, measure: "
         "vector_magnitude}]}\n",
         "Configuration key \"acceptance.criteria[0].max_percent\": real nan is out of range (a finite "
         "percent "
         "above 0)."},
        {"acceptance: {criteria: [{name: x, max_percent: 5, measure: vector_magnitude}]}\n",
         "Missing configuration key \"acceptance.criteria[0].from_axial_strain\"."},
        {"acceptance: {criteria: [{name: x, max_percent: 5, from_axial_strain: -1, measure: "
         "vector_magnitude}]}\n",
         "Configuration key \"acceptance.criteria[0].from_axial_strain\": integer -1 is out of range (a "
         "finite "
         "strain of 0 or more)."},
        {"acceptance: {criteria: [{name: x, max_percent: 5, from_axial_strain: 0}]}\n",
         "Missing configuration key \"acceptance.criteria[0].measure\"."},
        {"acceptance: {criteria: [{name: x, max_percent: 5, from_axial_strain: 0, measure: vector}]}\n",
         "Configuration key \"acceptance.criteria[0].measure\": text \"vector\" is not vector_magnitude or "
         "largest_gauge_deviation."},
        {"acceptance:\n  criteria:\n    - " + one + "\n    - " + one + "\n",
         "Configuration key \"acceptance.criteria[1].name\": the name \"x\" is used by an earlier "
         "criterion."},
        {"acceptance: {decision_rule: strict}\n", "Configuration key \"acceptance.decision_rule\": text "
                                                  "\"strict\" is not simple_acceptance or guard_band."},
        {"acceptance: {decision_rule: }\n",
         "Configuration key \"acceptance.decision_rule\": null is not simple_acceptance or guard_band."},
    };
    for (const AcceptanceErrorCase& c : cases) {
        SCOPED_TRACE(c.group);
        // EXPECT lets the loop go on after a mismatch, so one run reports all the cases that fail.
        EXPECT_EQ(settings_error_of(GOOD_CONFIG + c.group), c.message);
    }
}

} // namespace
