// Start-up time of the whole program: from spawning the process to its window's first paint (the
// window and both plots' data areas), measured by the start-up probe, median over repetitions.
//
// Usage: startup_bench <path of startup_probe> [benchmark options]
// The probe must sit beside a copy of the program's resource directory (scripts/bench.sh prepares one).
#include "process_stats.h"

#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

extern char** environ;

namespace {
std::string probe_path;

struct ProbeRun {
    long long spawned_ns = 0;
    long long first_paint_ns = -1;
    double since_start_ms = -1.0;
    int status = -1;
    std::string output;
};

[[nodiscard]] ProbeRun run_probe() {
    ProbeRun run;
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0)
        return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
    posix_spawn_file_actions_addclose(&actions, pipe_fds[1]);
    char* const argv[] = {probe_path.data(), nullptr};
    pid_t pid = 0;
    run.spawned_ns = monotonic_ns();
    const int spawned = posix_spawn(&pid, probe_path.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipe_fds[1]);
    if (spawned != 0) {
        close(pipe_fds[0]);
        return run;
    }
    char buffer[4096];
    for (ssize_t n; (n = read(pipe_fds[0], buffer, sizeof buffer)) > 0;)
        run.output.append(buffer, static_cast<std::size_t>(n));
    close(pipe_fds[0]);
    waitpid(pid, &run.status, 0);
    for (const char* key : {"probe first_paint_monotonic_ns ", "probe first_paint_since_start_ms "}) {
        const auto at = run.output.find(key);
        if (at == std::string::npos)
            continue;
        const char* value = run.output.c_str() + at + std::strlen(key);
        if (std::strstr(key, "monotonic"))
            run.first_paint_ns = std::stoll(value);
        else
            run.since_start_ms = std::stod(value);
    }
    return run;
}

void BM_startup_to_first_paint(benchmark::State& state) {
    double since_start_total = 0.0;
    for (auto _ : state) {
        const ProbeRun run = run_probe();
        if (run.first_paint_ns < 0 || !WIFEXITED(run.status) || WEXITSTATUS(run.status) != 0) {
            state.SkipWithError(("the probe did not report a first paint:\n" + run.output).c_str());
            return;
        }
        state.SetIterationTime(static_cast<double>(run.first_paint_ns - run.spawned_ns) * 1e-9);
        since_start_total += run.since_start_ms;
    }
    // The kernel's own record of the process start, in 10 ms clock ticks: a coarse cross-check.
    state.counters["proc_stat_ms"] = since_start_total / static_cast<double>(state.iterations());
}
} // namespace

BENCHMARK(BM_startup_to_first_paint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: startup_bench <path of startup_probe> [benchmark options]\n");
        return 2;
    }
    probe_path = argv[1];
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
