#include "number_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>

namespace {
constexpr double NAN_VALUE = std::numeric_limits<double>::quiet_NaN();
constexpr double INF = std::numeric_limits<double>::infinity();

struct FormatCase {
    double value;
    std::string fixed1, fixed2, fixed3, g6, shortest;
};

// Expected values are those of Python's "%.1f", "%.2f", "%.3f", "%.6g" and repr().
const FormatCase CASES[] = {
    {50.0, "50.0", "50.00", "50.000", "50", "50.0"},
    {0.5, "0.5", "0.50", "0.500", "0.5", "0.5"},
    {1e-05, "0.0", "0.00", "0.000", "1e-05", "1e-05"},
    {0.0001, "0.0", "0.00", "0.000", "0.0001", "0.0001"},
    {1e16, "10000000000000000.0", "10000000000000000.00", "10000000000000000.000", "1e+16", "1e+16"},
    {1e15, "1000000000000000.0", "1000000000000000.00", "1000000000000000.000", "1e+15",
     "1000000000000000.0"},
    {123.456, "123.5", "123.46", "123.456", "123.456", "123.456"},
    {1234567.0, "1234567.0", "1234567.00", "1234567.000", "1.23457e+06", "1234567.0"},
    {-2.675, "-2.7", "-2.67", "-2.675", "-2.675", "-2.675"}, // -2.675 is stored just above -2.675
    {0.1 + 0.2, "0.3", "0.30", "0.300", "0.3", "0.30000000000000004"},
    {-0.0, "-0.0", "-0.00", "-0.000", "-0", "-0.0"},
    {NAN_VALUE, "nan", "nan", "nan", "nan", "nan"},
    {-NAN_VALUE, "nan", "nan", "nan", "nan", "nan"}, // NaN never shows its sign bit
    {INF, "inf", "inf", "inf", "inf", "inf"},
    {-INF, "-inf", "-inf", "-inf", "-inf", "-inf"},
};

TEST(NumberFormat, MatchesTheConsoleForms) {
    // The "-NaN" row only proves something if its sign bit is set.
    ASSERT_TRUE(std::signbit(-NAN_VALUE));
    for (const FormatCase& c : CASES) {
        SCOPED_TRACE(c.shortest);
        EXPECT_EQ(format_fixed(c.value, 1), c.fixed1);
        EXPECT_EQ(format_fixed(c.value, 2), c.fixed2);
        EXPECT_EQ(format_fixed(c.value, 3), c.fixed3);
        EXPECT_EQ(format_g6(c.value), c.g6);
        EXPECT_EQ(format_shortest(c.value), c.shortest);
    }
}

// Messages about configuration values switch to exponent form wherever that is shorter, as
// std::to_chars does on its own; whole numbers in plain form still end in ".0".
TEST(NumberFormat, CompactLayoutTakesTheShorterForm) {
    const std::pair<double, const char*> cases[] = {
        {1e10, "1e+10"},     {1e15, "1e+15"},  {1234567.0, "1234567.0"},           {2.0, "2.0"},
        {0.0001, "1e-04"},   {0.001, "0.001"}, {0.1 + 0.2, "0.30000000000000004"}, {-0.0, "-0.0"},
        {-NAN_VALUE, "nan"}, {-INF, "-inf"},
    };
    for (const auto& [value, expected] : cases) {
        EXPECT_EQ(format_shortest(value, ShortestLayout::compact), expected);
    }
}

} // namespace
