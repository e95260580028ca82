// The whole program, measured from inside: run_program with a hook on the shown window.
//
// Usage: startup_probe                 first paint: prints when the window and both plots' data areas
//                                      have first been painted, then quits
//        startup_probe --run SECONDS   live run: counts refresh ticks and paints for SECONDS after a
//                                      1 s warm-up, prints rates, CPU use and peak memory, then quits
//
// Place it beside a copy of the program's resource directory (and, if wanted, an alignment_config.yaml),
// as the program itself would be. Result lines start with "probe "; the program's own console lines
// pass through unchanged.
#include "bending_view.h"
#include "bending_view_probe.h"
#include "paint_counter.h"
#include "process_stats.h"
#include "program.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {
constexpr int WARM_UP_MS = 1000;
constexpr int FIRST_PAINT_TIMEOUT_MS = 10'000;

void watch_painting(BendingView& view, PaintCounter& counter) {
    counter.watch(&view);
    counter.watch(BendingViewProbe(view).axA->canvas()->viewport());
    counter.watch(BendingViewProbe(view).axB->canvas()->viewport());
}

void measure_first_paint(BendingView& view) {
    auto* counter = new PaintCounter;
    counter->setParent(&view);
    watch_painting(view, *counter);
    // Polled right after each pass of the event loop, so the time stamp is taken once painting is done.
    auto* poll = new QTimer(&view);
    QObject::connect(poll, &QTimer::timeout, &view, [counter, poll] {
        if (!counter->all_painted())
            return;
        poll->stop();
        std::printf("probe first_paint_monotonic_ns %lld\n", monotonic_ns());
        std::printf("probe first_paint_since_start_ms %.0f\n", 1000.0 * seconds_since_process_start());
        std::fflush(stdout);
        QCoreApplication::quit();
    });
    poll->start(0);
    // A window that never paints must not hang the benchmark that waits for this probe.
    QTimer::singleShot(FIRST_PAINT_TIMEOUT_MS, &view, [] {
        std::fprintf(stderr, "startup_probe: no first paint within %d ms\n", FIRST_PAINT_TIMEOUT_MS);
        std::exit(1);
    });
}

void measure_live_run(BendingView& view, int seconds) {
    auto* counter = new PaintCounter;
    counter->setParent(&view);
    watch_painting(view, *counter);
    counter->watch(BendingViewProbe(view).infoA);
    struct Tally {
        long ticks = 0;
        long ticks_at_start = 0;
        long paints_at_start = 0;
        long plot_paints_at_start = 0;
        double cpu_at_start = 0.0;
        long long ns_at_start = 0;
    };
    const auto tally = std::make_shared<Tally>();
    QObject::connect(BendingViewProbe(view).timer, &QTimer::timeout, &view, [tally] { ++tally->ticks; });
    QTimer::singleShot(WARM_UP_MS, Qt::PreciseTimer, &view, [tally, counter, &view] {
        tally->ticks_at_start = tally->ticks;
        tally->paints_at_start = counter->paints(BendingViewProbe(view).infoA);
        tally->plot_paints_at_start = counter->paints(BendingViewProbe(view).axA->canvas()->viewport());
        tally->cpu_at_start = process_cpu_seconds();
        tally->ns_at_start = monotonic_ns();
    });
    QTimer::singleShot(WARM_UP_MS + 1000 * seconds, Qt::PreciseTimer, &view, [tally, counter, &view] {
        const double wall = static_cast<double>(monotonic_ns() - tally->ns_at_start) * 1e-9;
        const double cpu = process_cpu_seconds() - tally->cpu_at_start;
        const double ticks = static_cast<double>(tally->ticks - tally->ticks_at_start);
        const double text_paints =
            static_cast<double>(counter->paints(BendingViewProbe(view).infoA) - tally->paints_at_start);
        std::printf("probe refresh_ms %d\n", BendingViewProbe(view).refresh_ms);
        std::printf("probe seconds %.3f\n", wall);
        std::printf("probe ticks_per_second %.1f\n", ticks / wall);
        const double plot_paints = static_cast<double>(
            counter->paints(BendingViewProbe(view).axA->canvas()->viewport()) - tally->plot_paints_at_start);
        std::printf("probe text_A_paints_per_second %.1f\n", text_paints / wall);
        std::printf("probe plot_A_paints_per_second %.1f\n", plot_paints / wall);
        std::printf("probe cpu_percent_of_one_core %.2f\n", 100.0 * cpu / wall);
        std::printf("probe cpu_ms_per_tick %.3f\n", ticks > 0 ? 1000.0 * cpu / ticks : 0.0);
        std::printf("probe VmHWM_KiB %ld\n", status_kib("VmHWM"));
        std::printf("probe VmRSS_KiB %ld\n", status_kib("VmRSS"));
        std::fflush(stdout);
        QCoreApplication::quit();
    });
}
} // namespace

int main(int argc, char** argv) {
    int run_seconds = 0;
    if (argc == 3 && std::strcmp(argv[1], "--run") == 0) {
        run_seconds = std::atoi(argv[2]);
        if (run_seconds <= 0) {
            std::fprintf(stderr, "startup_probe: --run needs a positive number of seconds\n");
            return 2;
        }
    } else if (argc != 1) {
        std::fprintf(stderr, "usage: startup_probe [--run SECONDS]\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The program sees only its own name, as when started plainly.
    char* program_argv[] = {argv[0], nullptr};
    int program_argc = 1;
    return run_program(program_argc, program_argv, [run_seconds](BendingView& view) {
        if (run_seconds > 0)
            measure_live_run(view, run_seconds);
        else
            measure_first_paint(view);
    });
}
