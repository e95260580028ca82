// The console interrupt handler: every interrupt is recorded, the first and each one after it, and the
// process lives on to shut down normally. The Windows C runtime puts a signal() handler back to the
// default action before calling it, so there the second SIGINT would end the process at once.
// A console close (Windows) waits for the GUI thread's cleanup, within a bound.
#include "interrupt_request.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <functional>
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
    void TearDown() override {
        install_interrupt_handler(); // lets go of a SIGINT still held back
        std::signal(SIGINT, SIG_DFL);
        forget_interrupt_request();
    }
};

TEST_F(InterruptRequest, EverySigintIsRecordedAndTheHandlerStays) {
    for (int i = 1; i <= 3; ++i) {
        ASSERT_EQ(std::raise(SIGINT), 0);
        EXPECT_TRUE(interrupt_requested()) << "interrupt " << i;
        EXPECT_NE(current_sigint_handler(), SIG_DFL) << "after interrupt " << i;
        forget_interrupt_request();
    }
}

#ifndef _WIN32
// Between the amplifier's start and the handler's installation a SIGINT neither ends the process nor is
// lost: it is held back and recorded once the handler is there.
TEST_F(InterruptRequest, SigintHeldBackAfterDeferringIsRecordedByTheHandler) {
    std::signal(SIGINT, SIG_DFL); // as at start-up
    forget_interrupt_request();
    defer_interrupts();
    ASSERT_EQ(std::raise(SIGINT), 0);
    EXPECT_FALSE(interrupt_requested());
    install_interrupt_handler();
    EXPECT_TRUE(interrupt_requested());
}
#endif

// A console close delivered on a thread of its own, as the system delivers it, while this thread plays
// the GUI thread: it sees the request and, some time later, reports cleanup as finished.
struct Delivery {
    std::atomic<bool> returned{false};
    bool result = false;
    std::chrono::steady_clock::duration took{};
    std::thread thread;

    explicit Delivery(std::function<bool()> deliver)
        : thread([this, deliver = std::move(deliver)] {
              const auto t0 = std::chrono::steady_clock::now();
              result = deliver();
              took = std::chrono::steady_clock::now() - t0;
              returned = true;
          }) {}
    ~Delivery() {
        if (thread.joinable())
            thread.join();
    }
};

bool wait_until_requested() {
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (!interrupt_requested() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
    return interrupt_requested();
}

TEST_F(InterruptRequest, EndOfSessionWaitsForCleanupThenReturns) {
    Delivery close([] { return record_end_of_session(10s); });
    ASSERT_TRUE(wait_until_requested());
    std::this_thread::sleep_for(300ms); // heartbeat, window's release, cleanup
    EXPECT_FALSE(close.returned) << "the system would have ended the process before cleanup";
    report_cleanup_finished();
    close.thread.join();
    EXPECT_TRUE(close.result);
    EXPECT_GE(close.took, 300ms);
    EXPECT_LT(close.took, 5s);
}

TEST_F(InterruptRequest, EndOfSessionWithoutCleanupReturnsAfterTheBound) {
    Delivery close([] { return record_end_of_session(400ms); });
    ASSERT_TRUE(wait_until_requested());
    close.thread.join();
    EXPECT_FALSE(close.result);
    EXPECT_GE(close.took, 400ms);
    EXPECT_LT(close.took, 3s);
}

TEST_F(InterruptRequest, EndOfSessionAfterCleanupReturnsAtOnce) {
    report_cleanup_finished(); // the program is already on its way out
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_TRUE(record_end_of_session(10s));
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 1s);
}

#ifdef _WIN32
// The console handler itself, with each event the system sends it: Ctrl+C and Ctrl+Break are recorded
// and handled at once; close, logoff and shutdown are recorded and held until cleanup has finished;
// anything else is left to the next handler.
TEST_F(InterruptRequest, ConsoleHandlerTakesEachEventItsWay) {
    const struct {
        DWORD event;
        const char* name;
        bool handled;
        bool waits_for_cleanup;
    } cases[] = {
        {CTRL_C_EVENT, "Ctrl+C", true, false},         {CTRL_BREAK_EVENT, "Ctrl+Break", true, false},
        {CTRL_CLOSE_EVENT, "close", true, true},       {CTRL_LOGOFF_EVENT, "logoff", true, true},
        {CTRL_SHUTDOWN_EVENT, "shutdown", true, true}, {99, "unknown event", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        forget_interrupt_request();
        Delivery delivery([event = c.event] { return console_control_handler(event) != FALSE; });
        if (c.waits_for_cleanup) {
            ASSERT_TRUE(wait_until_requested());
            std::this_thread::sleep_for(300ms);
            EXPECT_FALSE(delivery.returned);
            report_cleanup_finished();
        }
        delivery.thread.join();
        EXPECT_EQ(delivery.result, c.handled);
        EXPECT_EQ(interrupt_requested(), c.handled);
        EXPECT_LT(delivery.took, c.waits_for_cleanup ? 2s : 200ms);
    }
}

// Without cleanup the close returns before the system's own limit of about five seconds.
TEST_F(InterruptRequest, ConsoleCloseWithoutCleanupReturnsWithinTheSystemsLimit) {
    Delivery close([] { return console_control_handler(CTRL_CLOSE_EVENT) != FALSE; });
    close.thread.join();
    EXPECT_TRUE(close.result);
    EXPECT_GE(close.took, END_OF_SESSION_WAIT);
    EXPECT_LT(close.took, 4500ms);
}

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
