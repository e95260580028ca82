// Memory of the live view over a long run: resident set before and after 100,000 ticks with their
// repaint (after a warm-up), and the process's high-water mark.
#include "live_tick.h"
#include "process_stats.h"

#include <benchmark/benchmark.h>

namespace {
constexpr int WARM_UP_TICKS = 2'000;
constexpr int MEASURED_TICKS = 100'000;

void BM_memory_100k_ticks(benchmark::State& state) {
    const auto window = make_live_window(true);
    for (int i = 0; i < WARM_UP_TICKS; ++i)
        tick_and_paint(*window);
    const long rss_before = status_kib("VmRSS");
    for (auto _ : state) {
        for (int i = 0; i < MEASURED_TICKS; ++i)
            tick_and_paint(*window);
    }
    const long rss_after = status_kib("VmRSS");
    state.counters["rss_before_MiB"] = static_cast<double>(rss_before) / 1024.0;
    state.counters["rss_after_MiB"] = static_cast<double>(rss_after) / 1024.0;
    state.counters["growth_KiB"] = static_cast<double>(rss_after - rss_before);
    state.counters["VmHWM_MiB"] = static_cast<double>(status_kib("VmHWM")) / 1024.0;
    state.counters["ticks"] = MEASURED_TICKS;
}
} // namespace

BENCHMARK(BM_memory_100k_ticks)->Unit(benchmark::kSecond)->Iterations(1);
