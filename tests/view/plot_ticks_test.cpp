/*
 * Checks the axis ticks in two stages: the rounding of a requested spacing to a readable step, and
 * the values and labels placed at that step within a range. The tests chain the two where the
 * range follows from a radius, and pass a step directly where exact labels are expected.
 */
#include "plot_ticks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

namespace {

TEST(NiceStep, RoundsUpToOneTwoOrFiveTimesAPowerOfTen) {
    // A request that is already a nice step stays as it is (1.0), while 1.3 goes up to 2 and 7
    // carries into the next power of ten.
    const struct {
        double request, expected;
    } cases[] = {{0.7, 1.0}, {1.0, 1.0}, {1.3, 2.0}, {3.0, 5.0}, {7.0, 10.0}, {2.4e-7, 5e-7}, {1.1e11, 2e11}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(plot::nice_step(c.request), c.expected) << c.request;
    // Zero stands for "no usable step", so a NaN or negative request gives a plain number instead
    // of spreading NaN.
    EXPECT_EQ(plot::nice_step(std::nan("")), 0.0);
    EXPECT_EQ(plot::nice_step(-1.0), 0.0);
}

// The circle's range at every radius the view can show: labels must read back as their tick values,
// tell neighbours apart, and never collapse into rows of "0.000000".
TEST(TickLabels, ReadBackAsTheirValuesFromMicroToBeyondTera) {
    for (const double r : {1e-6, 3.3e-5, 1e-3, 0.42, 1.0, 12.0, 999.0, 1e6, 1e9, 1e12, 2.5e15, 1e300}) {
        const double lim = 1.05 * r;
        // At r = 1 the request is 2.1 / 8 = 0.2625, which rounds up to 0.5 and gives -1, -0.5, 0,
        // 0.5 and 1: just the five ticks demanded below.
        const plot::Ticks ticks = plot::ticks_for(-lim, lim, plot::nice_step(2 * lim / 8));
        ASSERT_GE(ticks.values.size(), 5u) << r;
        ASSERT_EQ(ticks.labels.size(), static_cast<qsizetype>(ticks.values.size()));
        std::set<QString> distinct;
        for (qsizetype i = 0; i < ticks.labels.size(); ++i) {
            const QString& label = ticks.labels[i];
            const double value = ticks.values[static_cast<std::size_t>(i)];
            distinct.insert(label);
            EXPECT_LE(label.size(), 9) << label.toStdString();
            EXPECT_NEAR(std::stod(label.toStdString()), value, ticks.step * 1e-6) << label.toStdString();
            // The value is tested too, because a label such as "-0.5" rightly starts with "-0".
            EXPECT_FALSE(label.startsWith("-0") && value == 0.0) << "negative zero at r = " << r;
        }
        EXPECT_EQ(distinct.size(), ticks.values.size()) << r;
    }
}

TEST(TickLabels, UseFixedPointForEverydayMagnitudes) {
    const plot::Ticks ticks = plot::ticks_for(-12.6, 12.6, 5.0);
    EXPECT_EQ(ticks.labels, (QStringList{"-10", "-5", "0", "5", "10"}));
    const plot::Ticks fine = plot::ticks_for(-0.5, 0.5, 0.2);
    // All labels of an axis share their decimals, so zero reads "0.0" here, but plain "0" among
    // the exponent labels below.
    EXPECT_EQ(fine.labels, (QStringList{"-0.4", "-0.2", "0.0", "0.2", "0.4"}));
    const plot::Ticks micro = plot::ticks_for(-1.05e-6, 1.05e-6, 5e-7);
    EXPECT_EQ(micro.labels, (QStringList{"-1e-06", "-5e-07", "0", "5e-07", "1e-06"}));
}

TEST(Ticks, RangesThatCannotHoldTicksGiveNone) {
    EXPECT_TRUE(plot::ticks_for(std::nan(""), 1.0, 0.1).values.empty());
    EXPECT_TRUE(plot::ticks_for(-INFINITY, INFINITY, 1.0).values.empty());
    EXPECT_TRUE(plot::ticks_for(1.0, 1.0, 0.1).values.empty());
    EXPECT_TRUE(plot::ticks_for(0.0, 1e12, 1e-6).values.empty()); // would need 1e18 ticks
}

} // namespace
