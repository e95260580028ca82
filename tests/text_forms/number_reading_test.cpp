/*
 * Tests two steps of reading integers from text: run_digits, which removes permitted underscores
 * or refuses the run, and IntegerReader, which turns digits of a base into a value. Both tests are
 * tables, with a trace naming the row that failed.
 */
#include "number_reading.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace {

// Differs from an empty result: "__" under `anywhere` is accepted and leaves no digits, while
// under the other rules it is refused.
constexpr std::optional<std::string_view> REFUSED = std::nullopt;

struct RunCase {
    std::string_view run;
    int base;
    // The digits under UnderscoreRule::none, ::between_digits and ::anywhere.
    std::optional<std::string_view> no_underscores, between_digits, anywhere;
};

// "1_000" against "1__000" shows that `between_digits` takes a single underscore between two
// digits, not a run of them. A sign or a space is refused under every rule, and the letter case of
// hex digits is kept.
const RunCase RUN_CASES[] = {
    {"1000", 10, "1000", "1000", "1000"},
    {"1_000", 10, REFUSED, "1000", "1000"},
    {"1__000", 10, REFUSED, REFUSED, "1000"},
    {"_1", 10, REFUSED, REFUSED, "1"},
    {"1_", 10, REFUSED, REFUSED, "1"},
    {"__", 10, REFUSED, REFUSED, ""},
    {"", 10, "", "", ""},
    {"12a", 10, REFUSED, REFUSED, REFUSED},
    {"1 0", 10, REFUSED, REFUSED, REFUSED},
    {"-1", 10, REFUSED, REFUSED, REFUSED},
    {"dEaD_bEeF", 16, REFUSED, "dEaDbEeF", "dEaDbEeF"},
    {"fg", 16, REFUSED, REFUSED, REFUSED},
    {"0_7", 8, REFUSED, "07", "07"},
    {"8", 8, REFUSED, REFUSED, REFUSED},
    {"1_0_1", 2, REFUSED, "101", "101"},
    {"1_2", 2, REFUSED, REFUSED, REFUSED},
};

TEST(RunDigits, TakesTheDigitsOfTheBaseWithUnderscoresWhereTheRuleAllows) {
    // The expected digits as owned text, like run_digits' own result.
    const auto owned = [](std::optional<std::string_view> digits) {
        return digits ? std::optional<std::string>(*digits) : std::nullopt;
    };
    for (const RunCase& c : RUN_CASES) {
        // The quotes keep the empty run visible in a failure message.
        SCOPED_TRACE(testing::Message() << '"' << c.run << "\" in base " << c.base);
        EXPECT_EQ(run_digits(c.run, c.base, UnderscoreRule::none), owned(c.no_underscores));
        EXPECT_EQ(run_digits(c.run, c.base, UnderscoreRule::between_digits), owned(c.between_digits));
        EXPECT_EQ(run_digits(c.run, c.base, UnderscoreRule::anywhere), owned(c.anywhere));
    }
}

TEST(IntegerReader, PushesDigitsOfEveryBase) {
    const struct {
        int base;
        std::string_view digits;
        // Octal 777 is 7*64 + 7*8 + 7 = 511; the leading zeros of "0042" don't turn base 10 into
        // octal.
        std::uint64_t value;
    } cases[] = {{2, "101", 5}, {8, "777", 511}, {10, "0042", 42}, {16, "dEaDbEeF", 0xdeadbeef}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.digits);
        IntegerReader reader;
        reader.push_digits(c.base, c.digits);
        const IntegerReading reading = reader.finish(false);
        EXPECT_FALSE(reading.overflow);
        EXPECT_EQ(reading.magnitude, c.value);
        // Exact comparison works because these values are far below 2^53, so a double holds them
        // without rounding.
        EXPECT_EQ(reading.approximate, static_cast<double>(c.value));
    }
}

} // namespace
