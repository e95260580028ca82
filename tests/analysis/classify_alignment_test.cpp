#include "classify_alignment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {
constexpr double nan_v = std::numeric_limits<double>::quiet_NaN();

const RgbColor green{0, 160, 0};
const RgbColor amber{255, 180, 0};
const RgbColor red{220, 0, 0};

// Small-strain limits are bending magnitudes, large-strain limits percent.
const std::vector<AlignmentClass> small_table{{"Class 3", 30.0, green}, {"Class 10", 100.0, amber}};
const std::vector<AlignmentClass> big_table{{"Class 3", 3.0, green}, {"Class 10", 10.0, amber}};
const OutOfClassEntry out{"out of class", red};

struct Case {
    const char* what;
    double value;
    double eps_ax;
    const char* expected;
};

class ClassifyAlignment : public testing::TestWithParam<Case> {};

TEST_P(ClassifyAlignment, PicksTheFirstFittingRow) {
    const Case& c = GetParam();
    EXPECT_EQ(classify_alignment(c.value, c.eps_ax, small_table, big_table, out).name, c.expected) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ClassifyAlignment,
    testing::Values(Case{"inside first small row", 10.0, 500.0, "Class 3"},
                    Case{"limit is inclusive", 30.0, 500.0, "Class 3"},
                    Case{"just above first limit", 30.0000001, 500.0, "Class 10"},
                    Case{"above every small limit", 150.0, 500.0, "out of class"},
                    Case{"999.999 still uses small table", 50.0, 999.999, "Class 10"},
                    Case{"1000 uses percent table", 5.0, 1000.0, "Class 10"},
                    Case{"percent above every big limit", 12.0, 2000.0, "out of class"},
                    Case{"compression uses small table", 50.0, -5000.0, "Class 10"},
                    Case{"NaN value fits no row", nan_v, 500.0, "out of class"},
                    Case{"NaN axial strain selects percent table", 1.0, nan_v, "Class 3"}));

TEST(ClassifyAlignmentTables, ReturnsTheRowColour) {
    EXPECT_EQ(classify_alignment(80.0, 0.0, small_table, big_table, out).color, amber);
    EXPECT_EQ(classify_alignment(1e9, 0.0, small_table, big_table, out).color, red);
}

TEST(ClassifyAlignmentTables, NanAxialStrainSelectsThePercentMeasure) {
    EXPECT_TRUE(std::isnan(alignment_measure(nan_v, 5.0, nan_v)));
    EXPECT_EQ(alignment_measure(999.0, 5.0, 7.0), 5.0);
    EXPECT_EQ(alignment_measure(1000.0, 5.0, 7.0), 7.0);
}

TEST(ClassifyAlignmentTables, EmptyTableSendsEverythingOutOfClass) {
    EXPECT_EQ(classify_alignment(0.0, 0.0, {}, big_table, out).name, "out of class");
    EXPECT_EQ(classify_alignment(0.0, 2000.0, small_table, {}, out).name, "out of class");
}

TEST(ClassifyAlignmentTables, UnsortedRowsKeepFileOrder) {
    // A smaller limit after a larger one is only reached by values above the larger one.
    const std::vector<AlignmentClass> unsorted{{"wide", 100.0, amber}, {"narrow", 10.0, green}};
    EXPECT_EQ(classify_alignment(5.0, 0.0, unsorted, {}, out).name, "wide");
    EXPECT_EQ(classify_alignment(500.0, 0.0, unsorted, {}, out).name, "out of class");
}
} // namespace
