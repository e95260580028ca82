/*
 * Tests the amplifier's error messages and its start-up sequence against a scripted library, with
 * no device attached. A test sets what the library shall answer through script(), runs the code
 * under test with the scripted entry points, then compares the recorded calls, the rates set and
 * the console text. That script is shared state, so it has to be reset before each test, and again
 * inside loops that run several start-ups. Failures are expected as AmplifierError, and their
 * exact wording is part of what is tested.
 */
#include "amplifier_control.h"
#include "error_message.h"
#include "scripted_amplifier.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace {

class AmplifierControl : public ::testing::Test {
protected:
    void SetUp() override { reset_script(); }
    // Const, so a test that needs one entry point to behave differently changes its own copy and
    // leaves the others scripted.
    const Gsv86Api api = scripted_api();
};

// Runs check on port 3 and returns the text of the AmplifierError it raises, so callers can
// compare whole messages.
std::string check_message(const Gsv86Api& api, int retcode, const char* func_name) {
    return error_message_of<AmplifierError>([&] { check(api, retcode, func_name, 3); });
}

TEST_F(AmplifierControl, CheckPassesZeroAndPositiveCodesWithoutAskingForText) {
    EXPECT_NO_THROW(check(api, 0, "GSV86release", 3));
    EXPECT_NO_THROW(check(api, 7, "GSV86release", 3));
    EXPECT_TRUE(script().calls.empty());
}

TEST_F(AmplifierControl, CheckMessageCarriesTheLibraryText) {
    struct Case {
        const char* what;
        std::string error_bytes;
        // False stands for a text that fills the buffer to its end, so the reader must stop at the
        // buffer's size rather than look for a NUL.
        bool has_nul;
        // Either the whole message, recognised by its leading "GSV86actExt", or just the text
        // after the colon. The cases without a colon need the whole form.
        std::string expected;
    };
    // Some literals are split because a hex escape swallows every hex digit after it: "\xfe"
    // followed directly by "cd" would become one escape. The text with an inner NUL passes its
    // length, 7, since construction from a plain literal would end at "one".
    const Case cases[] = {
        {"plain text", "COM3 is not open", true, "GSV86actExt failed (rc=-1): COM3 is not open"},
        {"empty text: no colon", "", true, "GSV86actExt failed (rc=-1)"},
#ifndef _WIN32 // Windows reads such texts in the ANSI code page (tests/windows)
        {"invalid UTF-8 bytes left out",
         "ab\xff\xfe"
         "cd\xc3",
         true, "abcd"},
        {"truncated sequence left out", "x\xe2\x82y", true, "xy"},
        {"surrogate and overlong forms left out",
         "a\xed\xa0\x80"
         "b\xc0\xaf"
         "c",
         true, "abc"},
        {"only invalid bytes: no colon", "\xff\xfe", true, "GSV86actExt failed (rc=-1)"},
#endif
        {"valid multi-byte kept", "Fehler \xc2\xb5s \xe2\x80\x93 \xf0\x9f\x94\x8c", true,
         "Fehler \xc2\xb5s \xe2\x80\x93 \xf0\x9f\x94\x8c"},
        {"256 bytes without NUL", std::string(256, 'x'), false, std::string(256, 'x')},
        {"text beyond the first NUL ignored", std::string("one\0two", 7), true, "one"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        script().error_text = c.error_bytes;
        script().error_text_terminated = c.has_nul;
        const std::string message = check_message(api, -1, "GSV86actExt");
        // "abcd" becomes "GSV86actExt failed (rc=-1): abcd", while an expectation that already
        // begins with the function name is taken as it stands.
        const std::string expected =
            c.expected.starts_with("GSV86actExt") ? c.expected : "GSV86actExt failed (rc=-1): " + c.expected;
        EXPECT_EQ(message, expected);
    }
}

TEST_F(AmplifierControl, DllErrorTextReadsAFreshZeroedBufferEachTime) {
    script().error_text = "long first error text";
    EXPECT_EQ(dll_error_text(api, 3), "long first error text");
    // A library that writes nothing leaves the zero-filled buffer: an empty text, not the old one.
    Gsv86Api silent = api;
    // The -1 returned here must not raise an error either: a failed text fetch simply yields no
    // text.
    silent.GSV86getLastErrorText = [](int, char*) { return -1; };
    EXPECT_EQ(dll_error_text(silent, 3), "");
}

TEST_F(AmplifierControl, StartUpInRangeCallsInOrderAndPrintsNoReplacement) {
    script().lowest_hz = 1.0;
    script().highest_hz = 100.0;
    std::ostringstream console;
    init_device(api, 3, 50.0, console);

    EXPECT_EQ(console.str(), "Connecting to MEGSV86 on COM3 ...\n"
                             "Allowed data rate range according to device: 1.000 .. 100.000 Hz\n"
                             "Actual device frequency: 50 Hz\n"
                             "Transmission started.\n");
    // The whole list is compared, so an extra call fails the test as much as a missing or swapped
    // one. The rate is read back only after transmission has started, and both buffers are cleared
    // last.
    const std::vector<std::string> order = {"GSV86actExt",
                                            "GSV86stopTX",
                                            "GSV86getDataRateRange",
                                            "GSV86setFrequency",
                                            "GSV86setModeAfilterAuto",
                                            "GSV86startTX",
                                            "GSV86getFrequency",
                                            "GSV86clearDeviceBuf",
                                            "GSV86clearDLLbuffer"};
    EXPECT_EQ(script().calls, order);
    EXPECT_EQ(script().rates_set, std::vector<double>{50.0});
    EXPECT_EQ(script().filter_modes, std::vector<int>{1});
}

TEST_F(AmplifierControl, StartUpClampsTheRequestedRate) {
    struct Case {
        double requested, lowest, highest, expected_set;
        std::string replacement_line; // empty: none printed
    };
    // The line prints the requested rate with a decimal or exponent ("500.0", "1e-05") but the
    // replacement without a trailing ".0" ("300"). For 500 in 1 to 300 Hz, the upper limit wins
    // and 300 is set.
    const Case cases[] = {
        {50.0, 1.0, 100.0, 50.0, ""},
        {500.0, 1.0, 300.0, 300.0, "Requested frequency 500.0 Hz invalid \u2013 use instead 300 Hz.\n"},
        {0.5, 1.0, 300.0, 1.0, "Requested frequency 0.5 Hz invalid \u2013 use instead 1 Hz.\n"},
        {1e-05, 2.5, 300.0, 2.5, "Requested frequency 1e-05 Hz invalid \u2013 use instead 2.5 Hz.\n"},
        // Inverted range: raised to the lowest, then lowered to the highest, so the highest wins.
        {50.0, 200.0, 100.0, 100.0, "Requested frequency 50.0 Hz invalid \u2013 use instead 100 Hz.\n"},
        {150.0, 200.0, 100.0, 100.0, "Requested frequency 150.0 Hz invalid \u2013 use instead 100 Hz.\n"},
        {std::numeric_limits<double>::infinity(), 1.0, 4800.0, 4800.0,
         "Requested frequency inf Hz invalid \u2013 use instead 4800 Hz.\n"},
        {1234567.0, 1.0, 4800.0, 4800.0,
         "Requested frequency 1234567.0 Hz invalid \u2013 use instead 4800 Hz.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.requested);
        // SetUp runs once for the whole test, so without this the rates of earlier cases would
        // still be in rates_set.
        reset_script();
        script().lowest_hz = c.lowest;
        script().highest_hz = c.highest;
        std::ostringstream console;
        init_device(api, 3, c.requested, console);
        EXPECT_EQ(script().rates_set, std::vector<double>{c.expected_set});
        const std::string text = console.str();
        const bool has_line = text.find("Requested frequency") != std::string::npos;
        EXPECT_EQ(has_line, !c.replacement_line.empty());
        if (has_line) {
            // Fixes the position as well as the wording: the line must follow the one ending in
            // "Hz" and come directly before the actual frequency.
            EXPECT_NE(text.find("Hz\n" + c.replacement_line + "Actual device frequency"), std::string::npos)
                << text;
        }
    }
}

TEST_F(AmplifierControl, NonFiniteRateIsAnErrorBeforeAnythingIsSet) {
    // A NaN passes the clamp and the 1e-12 comparison unnoticed and would reach the device as a rate.
    constexpr double NAN_VALUE = std::numeric_limits<double>::quiet_NaN();
    constexpr double INF = std::numeric_limits<double>::infinity();
    struct Case {
        double requested, lowest, highest;
    };
    // Infinity alone is no error, since a finite upper limit clamps it; it fails here because the
    // highest rate is infinite too. NaN is tried with a normal and an inverted range.
    for (const Case& c : {Case{NAN_VALUE, 1.0, 100.0}, Case{NAN_VALUE, 200.0, 100.0}, Case{INF, 1.0, INF}}) {
        SCOPED_TRACE(c.requested);
        reset_script();
        script().lowest_hz = c.lowest;
        script().highest_hz = c.highest;
        std::ostringstream console;
        EXPECT_THROW(init_device(api, 3, c.requested, console), AmplifierError);
        EXPECT_TRUE(script().rates_set.empty());
        EXPECT_EQ(std::count(script().calls.begin(), script().calls.end(), "GSV86startTX"), 0);
    }
}

TEST_F(AmplifierControl, StartUpStopsAtTheFirstFailedCheckedStep) {
    struct Case {
        const char* failing;
        std::string last_line; // last console line printed before the failure
    };
    // No range is scripted in this test, so the 1 to 100 Hz shown is what a reset script reports.
    // A failing range query leaves only the connecting line, as the range is printed after it
    // succeeds.
    const Case cases[] = {
        {"GSV86actExt", "Connecting to MEGSV86 on COM3 ...\n"},
        {"GSV86getDataRateRange", "Connecting to MEGSV86 on COM3 ...\n"},
        {"GSV86setFrequency", "Allowed data rate range according to device: 1.000 .. 100.000 Hz\n"},
        {"GSV86startTX", "Allowed data rate range according to device: 1.000 .. 100.000 Hz\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failing);
        reset_script();
        script().codes[c.failing] = -2;
        script().error_text = "device says no";
        std::ostringstream console;
        EXPECT_EQ(error_message_of<AmplifierError>([&] { init_device(api, 3, 50.0, console); }),
                  std::string(c.failing) + " failed (rc=-2): device says no");
        // The failed call is followed only by the error text fetch; nothing after it runs.
        ASSERT_GE(script().calls.size(), 2u);
        // The size check above keeps this unsigned subtraction from wrapping round when fewer than
        // two calls were recorded.
        EXPECT_EQ(script().calls[script().calls.size() - 2], c.failing);
        EXPECT_EQ(script().calls.back(), "GSV86getLastErrorText");
        EXPECT_TRUE(console.str().ends_with(c.last_line)) << console.str();
    }
}

// All four calls fail in the same run with -9, and start-up must still reach its final line.
TEST_F(AmplifierControl, UncheckedResultsDoNotStopStartUp) {
    for (const char* name :
         {"GSV86stopTX", "GSV86setModeAfilterAuto", "GSV86clearDeviceBuf", "GSV86clearDLLbuffer"})
        script().codes[name] = -9;
    std::ostringstream console;
    EXPECT_NO_THROW(init_device(api, 3, 50.0, console));
    EXPECT_TRUE(console.str().ends_with("Transmission started.\n"));
}

TEST_F(AmplifierControl, EffectiveRatePrintsInSixSignificantDigits) {
    Gsv86Api odd_rate = api;
    // Differs from the requested 50 Hz to show that the printed rate is the one read back:
    // 47.123456789 is rounded to 47.1235.
    odd_rate.GSV86getFrequency = [](int) { return 47.123456789; };
    std::ostringstream console;
    init_device(odd_rate, 3, 50.0, console);
    EXPECT_NE(console.str().find("Actual device frequency: 47.1235 Hz\n"), std::string::npos);
}

} // namespace
