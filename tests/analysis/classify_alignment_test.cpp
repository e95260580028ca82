/*
 * Checks how a bending value is sorted into an alignment class: the axial strain picks one of two
 * limit tables, and the first row whose limit the value doesn't exceed gives the verdict. The
 * parameterised cases and the colour test share the tables below; the tests for empty and unsorted
 * tables bring their own. alignment_measure is checked here too, since it has to switch between
 * magnitude and percent at the same strain as the tables.
 */
#include "case_name.h"
#include "classify_alignment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {
constexpr double NAN_VALUE = std::numeric_limits<double>::quiet_NaN();

const RgbColor GREEN{0, 160, 0};
const RgbColor AMBER{255, 180, 0};
const RgbColor RED{220, 0, 0};

// Small-strain limits are bending magnitudes, large-strain limits percent.
const std::vector<AlignmentClass> SMALL_TABLE{{"Class 3", 30.0, GREEN}, {"Class 10", 100.0, AMBER}};
// The limits differ enough for a result to reveal the table used: 50 is Class 10 by magnitude but
// out of class by percent.
const std::vector<AlignmentClass> BIG_TABLE{{"Class 3", 3.0, GREEN}, {"Class 10", 10.0, AMBER}};
const OutOfClassEntry OUT{"out of class", RED};

struct Case {
    const char* what;
    double value;
    double eps_ax;
    const char* expected;
    int rank;           // the row matched; the table's size for out of class
    bool percent_table; // judged on the large-strain table
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << testing::PrintToString(std::string(c.what));
}

class ClassifyAlignment : public testing::TestWithParam<Case> {};

TEST_P(ClassifyAlignment, PicksTheFirstFittingRowAndSaysWhich) {
    const Case& c = GetParam();
    const ClassVerdict verdict = classify_alignment(c.value, c.eps_ax, SMALL_TABLE, BIG_TABLE, OUT);
    EXPECT_EQ(verdict.name, c.expected);
    EXPECT_EQ(verdict.rank, c.rank);
    // The flag is derived from the expected name, so no table row may itself be called "out of
    // class".
    EXPECT_EQ(verdict.out_of_class, std::string(c.expected) == "out of class");
    EXPECT_EQ(verdict.percent_table, c.percent_table);
}

// The strain is compared with its sign: -5000 lies below 1000, so 50 is judged by magnitude and
// gets Class 10.
INSTANTIATE_TEST_SUITE_P(
    Cases, ClassifyAlignment,
    testing::Values(Case{"inside first small row", 10.0, 500.0, "Class 3", 0, false},
                    Case{"limit is inclusive", 30.0, 500.0, "Class 3", 0, false},
                    Case{"just above first limit", 30.0000001, 500.0, "Class 10", 1, false},
                    Case{"above every small limit", 150.0, 500.0, "out of class", 2, false},
                    Case{"999.999 still uses small table", 50.0, 999.999, "Class 10", 1, false},
                    Case{"1000 uses percent table", 5.0, 1000.0, "Class 10", 1, true},
                    Case{"percent above every big limit", 12.0, 2000.0, "out of class", 2, true},
                    Case{"compression uses small table", 50.0, -5000.0, "Class 10", 1, false},
                    Case{"NaN value fits no row", NAN_VALUE, 500.0, "out of class", 2, false},
                    Case{"NaN axial strain selects percent table", 1.0, NAN_VALUE, "Class 3", 0, true}),
    [](const testing::TestParamInfo<Case>& info) { return case_name(info.param.what); });

TEST(ClassifyAlignmentTables, ReturnsTheRowColour) {
    EXPECT_EQ(classify_alignment(80.0, 0.0, SMALL_TABLE, BIG_TABLE, OUT).color, AMBER);
    EXPECT_EQ(classify_alignment(1e9, 0.0, SMALL_TABLE, BIG_TABLE, OUT).color, RED);
}

// With magnitude 5 and percent NaN, a NaN result proves that the percent was returned.
TEST(ClassifyAlignmentTables, NanAxialStrainSelectsThePercentMeasure) {
    EXPECT_TRUE(std::isnan(alignment_measure(NAN_VALUE, 5.0, NAN_VALUE)));
    EXPECT_EQ(alignment_measure(999.0, 5.0, 7.0), 5.0);
    EXPECT_EQ(alignment_measure(1000.0, 5.0, 7.0), 7.0);
}

// The other table is filled each time, so a fallback to it would show: 0 fits its first row.
TEST(ClassifyAlignmentTables, EmptyTableSendsEverythingOutOfClass) {
    EXPECT_EQ(classify_alignment(0.0, 0.0, {}, BIG_TABLE, OUT).name, "out of class");
    EXPECT_EQ(classify_alignment(0.0, 2000.0, SMALL_TABLE, {}, OUT).name, "out of class");
}

TEST(ClassifyAlignmentTables, UnsortedRowsKeepFileOrder) {
    // A smaller limit after a larger one is only reached by values above the larger one.
    const std::vector<AlignmentClass> unsorted{{"wide", 100.0, AMBER}, {"narrow", 10.0, GREEN}};
    // 5 fits both rows and the first one wins; 500 exceeds both limits.
    EXPECT_EQ(classify_alignment(5.0, 0.0, unsorted, {}, OUT).name, "wide");
    EXPECT_EQ(classify_alignment(500.0, 0.0, unsorted, {}, OUT).name, "out of class");
}
} // namespace
