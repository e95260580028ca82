// The whole program on a real X server (Xvfb in scripts/bench.sh), measured from outside: start-up to
// the mapped window, then the process's CPU use over a live run, and its peak memory.
//
// Usage: x11_run SECONDS PROGRAM [ARGUMENT...]   (DISPLAY names the X server; run it where PROGRAM finds its
// files) Prints, one figure a line:
//   x11 map_ms M            process spawn to the MapNotify of its top-level window, ms
//   x11 cpu_percent P       process CPU (user + system) over SECONDS, after a 1 s warm-up, % of one core
//   x11 cpu_us_per_period U the same per 10 ms, i.e. per refresh tick at a 10 ms refresh, µs
//   x11 switches_per_period W context switches of all its threads per 10 ms over the same SECONDS (a
//                           raster copy handed to Qt's worker threads shows here as two or more a tick)
//   x11 vmhwm_kib K         peak resident memory at the end of the run
//   x11 server_cpu_percent S  where X11_RUN_SERVER_PID names the X server's process: its CPU over the same
//                           SECONDS, % of one core (the drawing the program asks of it), and
//   x11 total_cpu_percent T the program's and the server's together
// Then the program is interrupted (SIGINT, its normal quit) and waited for.
#include "process_stats.h"

#include <X11/Xlib.h>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

extern char** environ;

namespace {
constexpr int MAP_TIMEOUT_MS = 10'000;

// utime + stime of a process, seconds.
double cpu_seconds_of(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    const auto after_name = line.rfind(')');
    if (after_name == std::string::npos)
        return -1.0;
    std::istringstream fields(line.substr(after_name + 2));
    std::string field;
    double utime = 0.0;
    double stime = 0.0;
    for (int i = 3; fields >> field; ++i) {
        if (i == 14)
            utime = std::stod(field);
        if (i == 15) {
            stime = std::stod(field);
            break;
        }
    }
    return (utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

long vmhwm_kib_of(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::atol(line.c_str() + 6);
    }
    return -1;
}

// Voluntary and involuntary context switches of all the process's threads so far.
long long context_switches_of(pid_t pid) {
    long long switches = 0;
    std::error_code error;
    for (const auto& task :
         std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
        std::ifstream status(task.path() / "status");
        for (std::string line; std::getline(status, line);) {
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0 ||
                line.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
                switches += std::atoll(line.c_str() + line.find(':') + 1);
        }
    }
    return switches;
}

// Waits for a top-level window to be mapped; false on timeout.
bool wait_for_map(Display* display, pid_t pid) {
    const int fd = ConnectionNumber(display);
    const long long deadline = monotonic_ns() + MAP_TIMEOUT_MS * 1'000'000LL;
    while (monotonic_ns() < deadline) {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == MapNotify && !event.xmap.override_redirect)
                return true;
        }
        if (waitpid(pid, nullptr, WNOHANG) == pid)
            return false;
        pollfd wait_on{fd, POLLIN, 0};
        poll(&wait_on, 1, 10);
    }
    return false;
}

const char* env_or_empty(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

void stop(pid_t pid) {
    kill(pid, SIGINT);
    for (int i = 0; i < 500; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}
} // namespace

int main(int argc, char** argv) {
    if (argc < 3 || std::atoi(argv[1]) <= 0) {
        std::fprintf(stderr, "usage: x11_run SECONDS PROGRAM [ARGUMENT...]\n");
        return 2;
    }
    const int seconds = std::atoi(argv[1]);
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "x11_run: cannot open the X display\n");
        return 2;
    }
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, False);

    char* const* program_argv = argv + 2; // the program's own name and arguments, as given
    pid_t pid = 0;
    const long long spawned_ns = monotonic_ns();
    if (posix_spawn(&pid, argv[2], nullptr, nullptr, program_argv, environ) != 0) {
        std::fprintf(stderr, "x11_run: cannot start %s\n", argv[2]);
        return 2;
    }
    if (!wait_for_map(display, pid)) {
        std::fprintf(stderr, "x11_run: no window mapped within %d ms\n", MAP_TIMEOUT_MS);
        stop(pid);
        return 1;
    }
    const double map_ms = static_cast<double>(monotonic_ns() - spawned_ns) * 1e-6;
    XCloseDisplay(display);

    std::this_thread::sleep_for(std::chrono::seconds(1));
    const pid_t server = static_cast<pid_t>(std::atol(env_or_empty("X11_RUN_SERVER_PID")));
    const double server_before = server > 0 ? cpu_seconds_of(server) : 0.0;
    const double cpu_before = cpu_seconds_of(pid);
    const long long switches_before = context_switches_of(pid);
    const long long before_ns = monotonic_ns();
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    const double cpu = cpu_seconds_of(pid) - cpu_before;
    const long long switches = context_switches_of(pid) - switches_before;
    const double server_cpu = server > 0 ? cpu_seconds_of(server) - server_before : 0.0;
    const double wall = static_cast<double>(monotonic_ns() - before_ns) * 1e-9;
    const long hwm = vmhwm_kib_of(pid);
    stop(pid);

    std::printf("x11 map_ms %.1f\n", map_ms);
    std::printf("x11 cpu_percent %.2f\n", 100.0 * cpu / wall);
    std::printf("x11 cpu_us_per_period %.0f\n", 1e6 * cpu / (wall * 100.0));
    std::printf("x11 switches_per_period %.2f\n", static_cast<double>(switches) / (wall * 100.0));
    std::printf("x11 vmhwm_kib %ld\n", hwm);
    if (server > 0) {
        std::printf("x11 server_cpu_percent %.2f\n", 100.0 * server_cpu / wall);
        std::printf("x11 total_cpu_percent %.2f\n", 100.0 * (cpu + server_cpu) / wall);
    }
    return 0;
}
