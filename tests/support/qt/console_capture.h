#pragma once
// What the code under test prints on standard output (std::cout), for tests of console lines.

#include <iostream>
#include <sstream>
#include <string>

/// Collects everything written to std::cout while it lives, and restores std::cout when destroyed.
class ConsoleCapture {
public:
    ConsoleCapture() : saved_(std::cout.rdbuf(captured_.rdbuf())) {}
    ~ConsoleCapture() { std::cout.rdbuf(saved_); }
    ConsoleCapture(const ConsoleCapture&) = delete;
    ConsoleCapture& operator=(const ConsoleCapture&) = delete;

    /// Everything printed so far.
    [[nodiscard]] std::string text() const { return captured_.str(); }

private:
    std::ostringstream captured_;
    std::streambuf* saved_;
};
