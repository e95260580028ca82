// The optional `adjustment` group: the fixture's dimensions, absent without the group, and the
// messages for a group that can't be used.
#include "case_name.h"
#include "config_loader.h"
#include "error_message.h"
#include "load_train.h"
#include "settings_from_config.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

// Turns YAML text into Settings and checks either the fields of the adjustment fixture or the
// exact text of the SettingsError. The text is REQUIRED_GROUPS, which is enough for a load by
// itself, with ADJUSTMENT appended where the group is wanted; with_line swaps one line of that
// group to make a variant, and settings_of parses and converts the result. The parameterised suite
// at the end makes one such swap per ErrorCase. One test loads the default resource file instead
// and holds it against the constants in load_train.
const std::string REQUIRED_GROUPS = R"(device: {com_port: 3, sample_frequency: 50, dll_name: MEGSV86x64.dll}
channels:
  section_map:
    A: {e0: 1, e90: 2, e180: 3, e270: 4}
    B: {e0: 5, e90: 6, e180: 7, e270: 8}
view: {auto_scale: true, fixed_radius: 200.0, refresh_ms: 50, mult_frames: 20}
alignment_classes:
  classes_axial_strain_small: []
  classes_axial_strain_big: []
  out_of_class: {name: "out of class", color: [220, 0, 0]}
)";

// Each key has a line of its own so that with_line can replace it. The indentation and value serve
// as part of the search text: "    unit: mm" finds the concentricity unit and "    unit: degrees"
// the angularity one.
const std::string ADJUSTMENT = R"(adjustment:
  free_length: 200
  plane_a_height: 70
  plane_b_height: 130.5
  gauge_radius: 6.35
  pivot_height: 50
  strain_per_unit: 1.0e-6
  concentricity:
    unit: mm
  angularity:
    unit: degrees
)";

// The adjustment group with the line that starts with `line_start` replaced by `line`.
std::string with_line(const std::string& line_start, const std::string& line) {
    std::string text = REQUIRED_GROUPS + ADJUSTMENT;
    // The search starts behind the required groups, so a key that also occurs there can't be
    // replaced by mistake.
    const std::size_t at = text.find(line_start, REQUIRED_GROUPS.size());
    // A mistyped `line_start` must stop the test; returning the text unchanged would check the
    // valid group instead.
    if (at == std::string::npos) {
        throw std::logic_error("no line " + line_start);
    }
    // The newline at the end of the old line stays, so `line` is given without one at its end. It
    // may hold newlines inside, which is how one swap puts in several lines.
    text.replace(at, text.find('\n', at) - at, line);
    return text;
}

Settings settings_of(const std::string& text) {
    return settings_from_config(parse_config_text(text));
}

// Leaving the group out is allowed and gives an empty optional. A group that is present but null
// is an error, as the Messages cases show.
TEST(AdjustmentSettings, AbsentGroupGivesNoFixture) {
    EXPECT_FALSE(settings_of(REQUIRED_GROUPS).ADJUSTMENT.has_value());
}

TEST(AdjustmentSettings, DimensionsInMmAndDegrees) {
    const Settings s = settings_of(REQUIRED_GROUPS + ADJUSTMENT);
    ASSERT_TRUE(s.ADJUSTMENT.has_value());
    const AdjustmentFixture& f = *s.ADJUSTMENT;
    // The comparisons are exact, without a tolerance: 6.35 and 1.0e-6 in the text must give the
    // same doubles as the C++ literals, so a conversion that rounds on the way would fail here.
    // The heights written as integers, such as 200, must be accepted as real numbers too.
    EXPECT_EQ(f.free_length_mm, 200.0);
    EXPECT_EQ(f.plane_a_height_mm, 70.0);
    EXPECT_EQ(f.plane_b_height_mm, 130.5);
    EXPECT_EQ(f.gauge_radius_mm, 6.35);
    EXPECT_EQ(f.pivot_height_mm, 50.0);
    EXPECT_EQ(f.strain_per_unit, 1e-6);
    EXPECT_EQ(f.concentricity.unit, AdjusterUnit::millimetre);
    EXPECT_EQ(f.angularity.unit, AdjusterUnit::degree);
    // The group names no screws, and with degrees as the unit that is no error; the list is just
    // empty.
    EXPECT_TRUE(f.angularity.screws.empty());
}

TEST(AdjustmentSettings, ScrewsInFileOrder) {
    // The closing "  unused:" takes over the old "    unit: degrees" line, which still follows the
    // replaced one. Without it angularity would have two unit keys, and the later one, degrees,
    // would win over turns. It also means that an unknown key in the group has to be tolerated.
    const Settings s =
        settings_of(with_line("  angularity:", "  angularity:\n    unit: turns\n    pitch: 0.5\n"
                                               "    lever_radius: 60\n"
                                               "    screws: {T1: 90, T2: 210, 3: -30}\n"
                                               "  unused:"));
    const AdjusterSetup& a = s.ADJUSTMENT->angularity;
    EXPECT_EQ(a.unit, AdjusterUnit::turn);
    EXPECT_EQ(a.pitch_mm, 0.5);
    EXPECT_EQ(a.lever_radius_mm, 60.0);
    ASSERT_EQ(a.screws.size(), 3u);
    EXPECT_EQ(a.screws[0].name, "T1");
    // The key 3 is an integer in YAML, yet the screw's name is the text "3".
    EXPECT_EQ(a.screws[2].name, "3");
    // A negative direction is kept as written: -30 isn't turned into 330.
    EXPECT_EQ(a.screws[2].toward_deg, -30.0);
}

// The default configuration is the simulated amplifier's: its fixture is the simulated machine's.
TEST(AdjustmentSettings, DefaultResourceFileDescribesTheSimulatedMachine) {
    // The first directory doesn't exist, so the file can only come from the resource folder.
    const Settings s = settings_from_config(load_config(BaseDirs{"/nonexistent-dir", DEFAULT_RESOURCE_DIR}));
    ASSERT_TRUE(s.ADJUSTMENT.has_value());
    const AdjustmentFixture& f = *s.ADJUSTMENT;
    // Whoever changes a dimension in load_train has to change the default configuration with it,
    // and the other way round; the values must be equal to the last bit.
    EXPECT_EQ(f.free_length_mm, load_train::FREE_LENGTH_MM);
    EXPECT_EQ(f.plane_a_height_mm, load_train::PLANE_HEIGHTS_MM[0]);
    EXPECT_EQ(f.plane_b_height_mm, load_train::PLANE_HEIGHTS_MM[1]);
    EXPECT_EQ(f.gauge_radius_mm, load_train::GAUGE_RADIUS_MM);
    EXPECT_EQ(f.pivot_height_mm, load_train::PIVOT_HEIGHT_MM);
    EXPECT_EQ(f.strain_per_unit, 1e-6);
    EXPECT_EQ(f.concentricity.unit, AdjusterUnit::millimetre);
    EXPECT_EQ(f.angularity.unit, AdjusterUnit::degree);
}

// One swap and its outcome: with_line replaces the line found by `line_start` with `line`, and
// `message` is the complete error text, not a part of it.
struct ErrorCase {
    const char* line_start;
    const char* line;
    const char* message;
};

// GoogleTest finds this function by its name and argument type and uses it to show the parameter.
// The conversion to std::string makes it print the text alone; for a char pointer it would print
// the address as well.
void PrintTo(const ErrorCase& c, std::ostream* os) {
    *os << testing::PrintToString(std::string(c.line));
}

class AdjustmentSettingsError : public testing::TestWithParam<ErrorCase> {};

TEST_P(AdjustmentSettingsError, NamesKeyAndValue) {
    EXPECT_EQ(error_message_of<SettingsError>(
                  [&] { return settings_of(with_line(GetParam().line_start, GetParam().line)); }),
              GetParam().message);
}

// Where a mapping is replaced by a scalar or null, an added "unused:" line adopts the indented
// lines left behind; otherwise the text would be invalid YAML or the group would not be null.
// Several cases sit exactly on a limit: plane B at 200 equals free_length, 70.0 equals plane A,
// and screws at 0, 90 and 180 leave a gap of 360 - 180 = 180 degrees, which is already too much.
// The test names are made from `line`, so no two cases may share the same one.
INSTANTIATE_TEST_SUITE_P(
    Messages, AdjustmentSettingsError,
    testing::Values(
        ErrorCase{"adjustment:", "adjustment: 200\nunused:",
                  "Configuration key \"adjustment\" must be a mapping, not integer 200."},
        ErrorCase{"adjustment:", "adjustment:\nunused:",
                  "Configuration key \"adjustment\" must be a mapping, not null."},
        ErrorCase{"  gauge_radius:", "  radius: 6.35",
                  "Missing configuration key \"adjustment.gauge_radius\"."},
        ErrorCase{"  free_length:", "  free_length: 200 mm",
                  "Configuration key \"adjustment.free_length\": text \"200 mm\" is not a number."},
        ErrorCase{"  free_length:", "  free_length: 0",
                  "Configuration key \"adjustment.free_length\": integer 0 is out of range (a finite number "
                  "above 0)."},
        ErrorCase{"  gauge_radius:", "  gauge_radius: .inf",
                  "Configuration key \"adjustment.gauge_radius\": real inf is out of range (a finite number "
                  "above 0)."},
        ErrorCase{"  pivot_height:", "  pivot_height: -1.5",
                  "Configuration key \"adjustment.pivot_height\": real -1.5 is out of range (a finite number "
                  "from 0 up)."},
        ErrorCase{"  plane_b_height:", "  plane_b_height: 200",
                  "Configuration key \"adjustment.plane_b_height\": integer 200 is out of range (above 0 and "
                  "below free_length)."},
        ErrorCase{"  plane_b_height:", "  plane_b_height: 70.0",
                  "Configuration key \"adjustment.plane_b_height\": plane B must lie at another height than "
                  "plane A, or the offset and the tilt can't be told apart."},
        ErrorCase{"  strain_per_unit:", "  strain_per_unit: -1.0e-6",
                  "Configuration key \"adjustment.strain_per_unit\": real -1e-06 is out of range (a finite "
                  "number above 0)."},
        ErrorCase{"  concentricity:", "  concentricity: mm\n  unused:",
                  "Configuration key \"adjustment.concentricity\" must be a mapping, not text \"mm\"."},
        ErrorCase{"    unit: mm", "    unit: inch",
                  "Configuration key \"adjustment.concentricity.unit\": text \"inch\" is not mm or turns."},
        ErrorCase{"    unit: degrees", "    unit: mm",
                  "Configuration key \"adjustment.angularity.unit\": text \"mm\" is not degrees or turns."},
        ErrorCase{"    unit: mm", "    unit: turns\n    screws: {C1: 0, C2: 120, C3: 240}",
                  "Missing configuration key \"adjustment.concentricity.pitch\"."},
        ErrorCase{"    unit: degrees",
                  "    unit: turns\n    pitch: 0.5\n    screws: {T1: 0, T2: 120, T3: 240}",
                  "Missing configuration key \"adjustment.angularity.lever_radius\"."},
        ErrorCase{"    unit: mm", "    unit: turns\n    pitch: 0.5\n    screws: {C1: 0, C2: 90, C3: 180}",
                  "Configuration key \"adjustment.concentricity.screws\": no two screws enclose the "
                  "directions from 180° to 0°; the screws must leave no gap of 180° or more."},
        ErrorCase{"    unit: mm", "    unit: turns\n    pitch: 0.5\n    screws: {C1: 0, C2: east}",
                  "Configuration key \"adjustment.concentricity.screws.C2\": text \"east\" is not a number."},
        ErrorCase{"    unit: mm", "    unit: turns\n    pitch: 0.5\n    screws: [C1, C2]",
                  "Configuration key \"adjustment.concentricity.screws\" must be a mapping of screw names to "
                  "directions in degrees, not a sequence of 2 items."}),
    [](const testing::TestParamInfo<ErrorCase>& info) { return case_name(info.param.line); });

} // namespace
