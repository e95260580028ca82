// The console interrupt handler: every interrupt is recorded, the first and each one after it, and the
// process lives on to shut down normally. The Windows C runtime puts a signal() handler back to the
// default action before calling it, so there the second SIGINT would end the process at once.
#include "interrupt_request.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#endif

namespace {
using namespace std::chrono_literals;

// The SIGINT handler in place now (and left in place).
void (*current_sigint_handler())(int) {
    void (*handler)(int) = std::signal(SIGINT, SIG_IGN);
    std::signal(SIGINT, handler);
    return handler;
}

class InterruptRequest : public testing::Test {
protected:
    void SetUp() override {
        install_interrupt_handler();
        forget_interrupt_request();
    }
    void TearDown() override { std::signal(SIGINT, SIG_DFL); }
};

TEST_F(InterruptRequest, EverySigintIsRecordedAndTheHandlerStays) {
    for (int i = 1; i <= 3; ++i) {
        ASSERT_EQ(std::raise(SIGINT), 0);
        EXPECT_TRUE(interrupt_requested()) << "interrupt " << i;
        EXPECT_NE(current_sigint_handler(), SIG_DFL) << "after interrupt " << i;
        forget_interrupt_request();
    }
}

#ifdef _WIN32
// Ctrl+C as the console delivers it: on a thread of the system's, to every process on the console.
// Each one is recorded, none ends the process. (Ctrl+Break takes the same handler; Wine's console
// can't raise it.)
TEST_F(InterruptRequest, EveryConsoleCtrlCIsRecorded) {
    if (GetConsoleWindow() == nullptr)
        GTEST_SKIP() << "this process has no console to raise Ctrl+C in (under Wine: run it on a terminal)";
    for (int i = 1; i <= 3; ++i) {
        ASSERT_TRUE(GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0)) << "error " << GetLastError();
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        while (!interrupt_requested() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(5ms);
        EXPECT_TRUE(interrupt_requested()) << "Ctrl+C " << i;
        forget_interrupt_request();
    }
}
#endif
} // namespace
