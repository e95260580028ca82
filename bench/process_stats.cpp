#include "process_stats.h"

#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {
// Fields of /proc/self/stat after the command name (which may hold blanks and parentheses), so that
// index 0 is field 3, "state".
[[nodiscard]] std::string stat_field(int field_number) {
    std::ifstream file("/proc/self/stat");
    std::string line;
    std::getline(file, line);
    const auto close = line.rfind(')');
    if (close == std::string::npos)
        return {};
    std::istringstream rest(line.substr(close + 1));
    std::string value;
    for (int field = 3; field <= field_number && rest >> value; ++field) {
    }
    return value;
}

// 0 for a field that could not be read.
[[nodiscard]] double number(const std::string& field) {
    return std::strtod(field.c_str(), nullptr);
}

[[nodiscard]] double clock_ticks_per_second() {
    const long ticks = sysconf(_SC_CLK_TCK);
    return ticks > 0 ? static_cast<double>(ticks) : 100.0;
}
} // namespace

double process_cpu_seconds() {
    const double utime = number(stat_field(14));
    const double stime = number(stat_field(15));
    return (utime + stime) / clock_ticks_per_second();
}

long status_kib(const char* key) {
    std::ifstream file("/proc/self/status");
    const std::string prefix = std::string(key) + ":";
    for (std::string line; std::getline(file, line);) {
        if (line.rfind(prefix, 0) == 0)
            return std::stol(line.substr(prefix.size()));
    }
    return -1;
}

double seconds_since_process_start() {
    // starttime counts clock ticks since boot, on the clock that includes suspend.
    const double start = number(stat_field(22)) / clock_ticks_per_second();
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9 - start;
}

long long monotonic_ns() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1'000'000'000LL + now.tv_nsec;
}
