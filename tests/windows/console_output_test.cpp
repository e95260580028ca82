// Windows only: the console shows the program's UTF-8 lines as written ("–", "°", "ü") because its
// output code page is UTF-8 for the run, and it gets its own code page back afterwards.
#include "console_output.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace {
TEST(ConsoleOutput, SetUpMakesTheOutputCodePageUtf8) {
    const UINT before = GetConsoleOutputCP();
    if (before == 0)
        GTEST_SKIP() << "this process has no console (under Wine: run it on a terminal)";
    // Start from a code page that can't show the en dash, as a Western Windows console does.
    ASSERT_TRUE(SetConsoleOutputCP(850));
    prepare_console_output();
    EXPECT_EQ(GetConsoleOutputCP(), static_cast<UINT>(CP_UTF8));
    // A console already on UTF-8 stays on it.
    prepare_console_output();
    EXPECT_EQ(GetConsoleOutputCP(), static_cast<UINT>(CP_UTF8));
    SetConsoleOutputCP(before);
}

TEST(ConsoleOutput, WithoutAConsoleNothingFails) {
    if (GetConsoleOutputCP() != 0)
        GTEST_SKIP() << "this process has a console";
    prepare_console_output();
    EXPECT_EQ(GetConsoleOutputCP(), 0u);
}
} // namespace
