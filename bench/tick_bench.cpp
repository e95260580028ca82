// One refresh tick of the live view with its repaint: read through the amplifier library table,
// compute both planes, move points, rewrite texts, set limits, and paint what changed.
#include "adjustment_ticks.h"
#include "bending_view.h"
#include "bending_view_probe.h"
#include "live_tick.h"

#include <benchmark/benchmark.h>

namespace {
void report_paints(benchmark::State& state, const LiveWindow& window, long paints_before_a,
                   long paints_before_b, long labels_before) {
    const auto ticks = static_cast<double>(state.iterations());
    const BendingViewProbe view(*window.view);
    // Per tick: how often each plot's data area and the labels were painted (1 is the goal).
    state.counters["canvasA_paints"] =
        static_cast<double>(window.counter.paints(view.axA->canvas()->viewport()) - paints_before_a) / ticks;
    state.counters["canvasB_paints"] =
        static_cast<double>(window.counter.paints(view.axB->canvas()->viewport()) - paints_before_b) / ticks;
    state.counters["label_paints"] = static_cast<double>(window.counter.paints(view.infoA) +
                                                         window.counter.paints(view.infoB) - labels_before) /
                                     ticks;
}

void run_ticks(benchmark::State& state, bool auto_scale) {
    const auto window = make_live_window(auto_scale);
    const BendingViewProbe view(*window->view);
    const long a = window->counter.paints(view.axA->canvas()->viewport());
    const long b = window->counter.paints(view.axB->canvas()->viewport());
    const long labels = window->counter.paints(view.infoA) + window->counter.paints(view.infoB);
    double radius = view.rA;
    long radius_changes = 0;
    for (auto _ : state) {
        tick_and_paint(*window);
        radius_changes += view.rA != radius ? 1 : 0;
        radius = view.rA;
    }
    report_paints(state, *window, a, b, labels);
    // Share of ticks whose range changed: 1 for auto scale on noisy readings, 0 for the fixed radius.
    state.counters["range_changes"] =
        static_cast<double>(radius_changes) / static_cast<double>(state.iterations());
}

// Fixed radius: the range never changes; points and texts do.
void BM_tick_fixed_range(benchmark::State& state) {
    run_ticks(state, false);
}

// Auto scale with noisy readings: the radius, and so both plots' ranges, change on every tick.
void BM_tick_auto_scale(benchmark::State& state) {
    run_ticks(state, true);
}
// The fixed-range tick with the adjustment dialog never opened, opened and closed (the same work as
// never), and open beside the window (fed every tick; its picture and figures repainted).
void run_adjustment_ticks(benchmark::State& state, DialogState dialog) {
    const auto window = make_adjustment_window(dialog);
    for (auto _ : state)
        tick_and_paint(*window);
}
void BM_tick_adjustment_never_opened(benchmark::State& state) {
    run_adjustment_ticks(state, DialogState::never);
}
void BM_tick_adjustment_closed(benchmark::State& state) {
    run_adjustment_ticks(state, DialogState::closed);
}
void BM_tick_adjustment_open(benchmark::State& state) {
    run_adjustment_ticks(state, DialogState::open);
}
} // namespace

// CPU time of the whole process: the raster engine hands large fills to its own threads.
BENCHMARK(BM_tick_fixed_range)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();
BENCHMARK(BM_tick_auto_scale)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();
BENCHMARK(BM_tick_adjustment_never_opened)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();
BENCHMARK(BM_tick_adjustment_closed)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();
BENCHMARK(BM_tick_adjustment_open)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();
