// YAML 1.1 resolution of scalars, seen through a one-key document "v: <scalar>".
#include "case_name.h"
#include "config_loader.h"
#include "error_message.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

// Sends one scalar at a time through parse_config_text and checks the kind and value it resolves
// to. value_of puts the scalar behind a key, looks the key up and returns a copy, because the
// parsed document ends with the call; it throws if the key isn't found. Tables of spellings drive
// the parameterised tests for booleans, text, integers, reals and rejected input, while plain
// tests cover what doesn't fit a table, such as NaN. The three characters before the scalar also
// fix the column that the error tests expect.
ConfigValue value_of(const std::string& scalar) {
    const ConfigValue doc = parse_config_text("v: " + scalar + "\n");
    const ConfigValue* v = doc.find("v");
    if (v == nullptr) {
        throw std::runtime_error("no key v");
    }
    return *v;
}

struct BoolCase {
    const char* written;
    bool expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// BoolCase. Without it a failing case would be shown as the raw bytes of the struct.
void PrintTo(const BoolCase& c, std::ostream* os) {
    *os << testing::PrintToString(std::string(c.written));
}

class BoolSpelling : public testing::TestWithParam<BoolCase> {};

TEST_P(BoolSpelling, ResolvesToBoolean) {
    const ConfigValue v = value_of(GetParam().written);
    // ASSERT ends the test on a wrong kind, so as_bool is called on a boolean alone.
    ASSERT_EQ(v.kind(), ConfigKind::boolean) << GetParam().written;
    EXPECT_EQ(v.as_bool(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Yaml11, BoolSpelling,
    testing::Values(BoolCase{"true", true}, BoolCase{"True", true}, BoolCase{"TRUE", true},
                    BoolCase{"yes", true}, BoolCase{"Yes", true}, BoolCase{"YES", true}, BoolCase{"on", true},
                    BoolCase{"On", true}, BoolCase{"ON", true}, BoolCase{"false", false},
                    BoolCase{"False", false}, BoolCase{"FALSE", false}, BoolCase{"no", false},
                    BoolCase{"No", false}, BoolCase{"NO", false}, BoolCase{"off", false},
                    BoolCase{"Off", false}, BoolCase{"OFF", false}),
    [](const testing::TestParamInfo<BoolCase>& info) { return case_name(info.param.written); });

// Most of these miss a number form by one detail: 08 has a leading zero but no octal digit after
// it, 1e3 has no dot, 1.0e3 has no sign in its exponent, and 1:60 has a base 60 digit above 59.
// Quotes, the lone ! and !!str make text of what would otherwise be a number or a boolean.
class TextScalar : public testing::TestWithParam<const char*> {};

TEST_P(TextScalar, StaysText) {
    const ConfigValue v = value_of(GetParam());
    // The kind alone is compared, since the text may differ from what was written: '1' comes back
    // without its quotes.
    ASSERT_EQ(v.kind(), ConfigKind::text) << GetParam();
}

// Words that other YAML readers take for booleans or numbers but YAML 1.1 leaves as text.
INSTANTIATE_TEST_SUITE_P(Yaml11, TextScalar,
                         testing::Values("y", "n", "Y", "N", "yEs", "tRUE", "oN", "nULL", "08", "09", "0o17",
                                         "1e3", "1E+3", "1.0e3", "inf", ".Nan", "-.nan", "1:60", "0:30", "0x",
                                         "0b", "0b2", "1__a", ".", "+.", "'1'", "\"true\"", "\"\"", "! 12",
                                         "!!str 010", "1.5.2", "2001-1-1", "<<x", "=", "|\n  7\n"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             // GoogleTest accepts letters, digits and underscores in a case name
                             // and refuses duplicates, so case_name has to tell y from Y and find
                             // a name for a lone dot.
                             return case_name(info.param);
                         });

TEST(NullScalar, AllSpellingsAndEmptyAreNull) {
    // The empty string leaves the key without any value. With the !!null tag even a quoted empty
    // scalar is null, although quotes alone would make it text.
    for (const char* written : {"null", "Null", "NULL", "~", "", "!!null ''", "!!null null"}) {
        EXPECT_EQ(value_of(written).kind(), ConfigKind::null) << written;
    }
}

struct IntegerCase {
    const char* written;
    std::int64_t expected;
};

void PrintTo(const IntegerCase& c, std::ostream* os) {
    *os << testing::PrintToString(std::string(c.written));
}

class IntegerForm : public testing::TestWithParam<IntegerCase> {};

TEST_P(IntegerForm, ResolvesToInteger) {
    const ConfigValue v = value_of(GetParam().written);
    ASSERT_EQ(v.kind(), ConfigKind::integer) << GetParam().written;
    // exact is empty for an integer that doesn't fit 64 bits, so it is checked before the next
    // line dereferences it.
    ASSERT_TRUE(v.as_integer().exact.has_value());
    EXPECT_EQ(*v.as_integer().exact, GetParam().expected) << GetParam().written;
}

// A leading zero means octal, so 010 is 8 and -017 is -15. Colons mean base 60: 190:20:30 is 190 *
// 3600 + 20 * 60 + 30 = 685230, and in -1:0:5 the sign covers the whole sum, -(3600 + 0 + 5) =
// -3605. The lowest 64-bit value is listed because its digits without the sign are one above the
// maximum. An explicit !!int applies even to a quoted scalar.
INSTANTIATE_TEST_SUITE_P(
    Yaml11, IntegerForm,
    testing::Values(IntegerCase{"0", 0}, IntegerCase{"-0", 0}, IntegerCase{"+12", 12},
                    IntegerCase{"-12", -12}, IntegerCase{"010", 8}, IntegerCase{"-017", -15},
                    IntegerCase{"0_", 0}, IntegerCase{"0x1F", 31}, IntegerCase{"0xff_ff", 65535},
                    IntegerCase{"-0x10", -16}, IntegerCase{"0b1010", 10}, IntegerCase{"0b1_0", 2},
                    IntegerCase{"1_000", 1000}, IntegerCase{"1:30", 90}, IntegerCase{"-1:0:5", -3605},
                    IntegerCase{"190:20:30", 685230},
                    IntegerCase{"9223372036854775807", std::numeric_limits<std::int64_t>::max()},
                    IntegerCase{"-9223372036854775808", std::numeric_limits<std::int64_t>::min()},
                    IntegerCase{"!!int 010", 8}, IntegerCase{"!!int '0x10'", 16}),
    [](const testing::TestParamInfo<IntegerCase>& info) { return case_name(info.param.written); });

// A plain TEST may share this name, because the parameterised cases run under the prefix Yaml11/
// and so form a separate suite.
TEST(IntegerForm, BeyondSixtyFourBitsKeepsNoExactValue) {
    // The first two are one step past each end of the signed 64-bit range and the third is 2 to
    // the power of 64. They stay integers; what is lost is the exact value, with approximate left
    // to carry the size.
    for (const char* written : {"9223372036854775808", "-9223372036854775809", "0x1_0000_0000_0000_0000",
                                "123456789012345678901234567890"}) {
        const ConfigValue v = value_of(written);
        ASSERT_EQ(v.kind(), ConfigKind::integer) << written;
        EXPECT_FALSE(v.as_integer().exact.has_value()) << written;
    }
    EXPECT_DOUBLE_EQ(value_of("123456789012345678901234567890").as_integer().approximate,
                     1.2345678901234568e29);
    EXPECT_DOUBLE_EQ(value_of("0x1_0000_0000_0000_0000").as_integer().approximate, 18446744073709551616.0);
    // A 1 with 400 zeros is above the largest double, about 1.8e308, so approximate becomes
    // infinity and the load still succeeds.
    EXPECT_TRUE(std::isinf(value_of("1" + std::string(400, '0')).as_integer().approximate));
}

struct RealCase {
    const char* written;
    double expected;
};

void PrintTo(const RealCase& c, std::ostream* os) {
    *os << testing::PrintToString(std::string(c.written));
}

class RealForm : public testing::TestWithParam<RealCase> {};

TEST_P(RealForm, ResolvesToReal) {
    const ConfigValue v = value_of(GetParam().written);
    ASSERT_EQ(v.kind(), ConfigKind::real) << GetParam().written;
    // The comparison allows four units in the last place, which leaves room for rounding in the
    // base 60 sums, and equal infinities pass.
    EXPECT_DOUBLE_EQ(v.as_real(), GetParam().expected) << GetParam().written;
}

// 1:30.5 is 60 + 30.5 = 90.5. An exponent that is too large gives infinity and one that is too
// small gives 0, neither being an error. 1e3 is real here because of its !!float tag; without the
// tag it is in the text table.
INSTANTIATE_TEST_SUITE_P(
    Yaml11, RealForm,
    testing::Values(RealCase{"1.5", 1.5}, RealCase{"1.", 1.0}, RealCase{".5", 0.5}, RealCase{"-.5", -0.5},
                    RealCase{"+2.25", 2.25}, RealCase{"1_000.5", 1000.5}, RealCase{"1.0e+3", 1000.0},
                    RealCase{"2.5E-2", 0.025}, RealCase{"6.8523015e+5", 685230.15}, RealCase{"1:30.5", 90.5},
                    RealCase{"-1:30.5", -90.5}, RealCase{"190:20:30.15", 685230.15},
                    RealCase{"1.0e+999", std::numeric_limits<double>::infinity()}, RealCase{"1.0e-999", 0.0},
                    RealCase{".inf", std::numeric_limits<double>::infinity()},
                    RealCase{".Inf", std::numeric_limits<double>::infinity()},
                    RealCase{"+.INF", std::numeric_limits<double>::infinity()},
                    RealCase{"-.inf", -std::numeric_limits<double>::infinity()}, RealCase{"!!float 1", 1.0},
                    RealCase{"!!float 1e3", 1000.0}, RealCase{"!!float '2.5'", 2.5}),
    [](const testing::TestParamInfo<RealCase>& info) { return case_name(info.param.written); });

// NaN is unequal to itself, so it can't sit in the table above, whose comparison would fail.
TEST(RealForm, NanInItsThreeCasings) {
    for (const char* written : {".nan", ".NaN", ".NAN"}) {
        const ConfigValue v = value_of(written);
        ASSERT_EQ(v.kind(), ConfigKind::real) << written;
        EXPECT_TRUE(std::isnan(v.as_real())) << written;
    }
}

TEST(QuotedScalar, IsTextWhateverItSpells) {
    EXPECT_EQ(value_of("'010'").as_text(), "010");
    EXPECT_EQ(value_of("\"yes\"").as_text(), "yes");
    EXPECT_EQ(value_of("\"\"").as_text(), "");
    EXPECT_EQ(value_of("!!str 1.5").as_text(), "1.5");
    // A !!str tag with nothing behind it gives empty text, where the missing value alone would
    // give null.
    EXPECT_EQ(value_of("!!str").as_text(), "");
}

TEST(OtherStandardTypes, AreKeptWithTheirKind) {
    EXPECT_EQ(value_of("2001-12-14").kind(), ConfigKind::timestamp);
    EXPECT_EQ(value_of("2001-12-14t21:59:43.10-05:00").kind(), ConfigKind::timestamp);
    EXPECT_EQ(value_of("2001-12-14 21:59:43.10 -5").kind(), ConfigKind::timestamp);
    EXPECT_EQ(value_of("!!timestamp 2001-12-15T02:59:43.1Z").kind(), ConfigKind::timestamp);
    const ConfigValue binary = value_of("!!binary aGVsbG8=");
    ASSERT_EQ(binary.kind(), ConfigKind::binary);
    // For a binary value as_text gives the decoded bytes, not the base64 that was written.
    EXPECT_EQ(binary.as_text(), "hello");
    EXPECT_EQ(value_of("!!set {a, b}").kind(), ConfigKind::set);
    EXPECT_EQ(value_of("!!omap [a: 1, b: 2]").kind(), ConfigKind::omap);
    // The key a is repeated on purpose: pairs accepts the same key twice.
    EXPECT_EQ(value_of("!!pairs [a: 1, a: 2]").kind(), ConfigKind::pairs);
    EXPECT_EQ(value_of("!!seq [1]").kind(), ConfigKind::sequence);
    EXPECT_EQ(value_of("!!map {a: 1}").kind(), ConfigKind::mapping);
    // The verbatim tag is the long spelling of !!bool and has the same effect.
    EXPECT_EQ(value_of("!<tag:yaml.org,2002:bool> yes").kind(), ConfigKind::boolean);
}

struct RejectedCase {
    const char* written;
    const char* message_part;
};

void PrintTo(const RejectedCase& c, std::ostream* os) {
    *os << testing::PrintToString(std::string(c.written));
}

class RejectedScalar : public testing::TestWithParam<RejectedCase> {};

TEST_P(RejectedScalar, FailsTheLoadNamingLineAndColumn) {
    const std::string message =
        error_message_of<ConfigParseError>([this] { return value_of(GetParam().written); });
    // This comes first so that a scalar which loads without an error is reported as accepted, not
    // as a wrong position.
    ASSERT_NE(message, NO_ERROR_RAISED) << GetParam().written << " was accepted";
    // Searching backwards from index 0 can match at the start alone, so this is a test for a
    // prefix. Column 4 is the start of the tagged value, even where the fault lies in an item
    // inside it, as with !!omap [1, 2].
    EXPECT_EQ(message.rfind("line 1, column 4: ", 0), 0u) << message;
    EXPECT_NE(message.find(GetParam().message_part), std::string::npos) << message;
}

// A tag doesn't widen what its type accepts: y is no boolean even under !!bool. 2001-02-30 has the
// form of a date, so it is taken as a timestamp and then refused, whereas 2001-1-1 lacks that form
// and stays text.
INSTANTIATE_TEST_SUITE_P(
    Yaml11, RejectedScalar,
    testing::Values(RejectedCase{"!foo 1", "!foo is not a standard YAML type"},
                    RejectedCase{"!foo", "!foo is not a standard YAML type"},
                    RejectedCase{"!!python/tuple [1, 2]", "!!python/tuple is not a standard YAML type"},
                    RejectedCase{"!!value =", "!!value is not a standard YAML type"},
                    RejectedCase{"!!int abc", "\"abc\" is not a valid !!int"},
                    RejectedCase{"!!int 1.5", "not a valid !!int"},
                    RejectedCase{"!!bool y", "not a valid !!bool"},
                    RejectedCase{"!!float x", "not a valid !!float"},
                    RejectedCase{"!!null 0", "not a valid !!null"},
                    RejectedCase{"!!binary 'a$=='", "not a valid !!binary"},
                    RejectedCase{"!!str [1]", "cannot be given to a sequence"},
                    RejectedCase{"!!seq {a: 1}", "cannot be given to a mapping"},
                    RejectedCase{"!!map 1", "cannot be given to a scalar"},
                    RejectedCase{"!!merge x", "belongs on a mapping key"},
                    RejectedCase{"!!omap [1, 2]", "must be a mapping of one key"},
                    RejectedCase{"2001-02-30", "names no valid time"},
                    RejectedCase{"2001-12-14 25:00:00", "names no valid time"}),
    [](const testing::TestParamInfo<RejectedCase>& info) { return case_name(info.param.written); });

} // namespace
