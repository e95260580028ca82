// Opening the alignment history: a generated history of 5,000 runs over 50 machines (each run's PDF,
// CSV, workbook and record as small files, and its manifest), read by the dialog's model with the
// index warm (brought up to date: nothing to add) and cold (the index rebuilt from the folder), and
// the dialog itself shown anew with the index warm. Peak resident memory is reported with each.
// And the live window's refresh tick at a 10 ms period while the dialog's cold reading of that history
// and then its Check files run in the background, against the same window with the history quiet: how
// late each tick comes (99th percentile and worst), so that a history at work shows never holding the
// display.

#include "bench_settings.h"
#include "history_dialog.h"
#include "history_overview.h"
#include "history_store.h"
#include "live_tick.h"
#include "process_stats.h"
#include "run_history.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

constexpr int RUNS = 5000;
constexpr int MACHINES = 50;
const QDate TODAY(2027, 1, 3);

struct GeneratedHistory {
    QTemporaryDir dir;
    std::filesystem::path root;
    std::filesystem::path index;
    HistorySettings settings;

    GeneratedHistory() {
        QStandardPaths::setTestModeEnabled(true); // the dialog's index stays out of the user's folders
        root = std::filesystem::path(dir.path().toStdString()) / "history";
        index = std::filesystem::path(dir.path().toStdString()) / "local" / "index.sqlite";
        const std::filesystem::path work = std::filesystem::path(dir.path().toStdString()) / "work";
        std::filesystem::create_directories(work);
        const HistoryStore store(root);
        for (int i = 0; i < RUNS; ++i) {
            const int machine = i % MACHINES;
            const int run = i / MACHINES; // 100 runs per machine, a week apart
            const QDate date = QDate(2008, 1, 7).addDays(7 * run);
            RunSummary s;
            s.machine = "Frame " + std::to_string(machine);
            s.date = date.toString(Qt::ISODate).toStdString() + "T09:30:00";
            s.operator_name = "J. Meier";
            s.probe_serial = "PS-2291";
            s.calibration_due = "2027-06-30";
            s.plan = "0\u00B0 and 180\u00B0";
            s.criterion = "Static tests, ductile metals (10.00 %)";
            s.limit_percent = 10.0;
            s.verdict = run % 17 == 3 ? "FAIL" : "PASS";
            s.worst = {{"A", 2.0 + run * 0.05, 0.3}, {"B", 1.0 + run * 0.03, 0.25}};
            const std::string stamp = date.toString(QStringLiteral("yyyyMMdd")).toStdString() + "_093000";
            std::vector<RunFile> files;
            for (const auto& [role, name] : {std::pair{"pdf", "alignment_report_" + stamp + ".pdf"},
                                             std::pair{"csv", "alignment_report_" + stamp + ".csv"},
                                             std::pair{"xlsx", "alignment_report_" + stamp + ".xlsx"},
                                             std::pair{"record", "alignment_run_" + stamp + ".csv"}}) {
                const std::filesystem::path path = work / name;
                std::ofstream(path) << role << " of run " << i << std::string(200, '.');
                files.push_back({path, role});
            }
            if (!store.add_run(s, files).ok)
                std::abort();
        }
    }
};

GeneratedHistory& history() {
    static GeneratedHistory generated;
    return generated;
}

void report_memory(benchmark::State& state) {
    state.counters["peak_rss_MiB"] = static_cast<double>(status_kib("VmHWM")) / 1024.0;
    state.counters["rss_MiB"] = static_cast<double>(status_kib("VmRSS")) / 1024.0;
}

void BM_ModelOpensWarm(benchmark::State& state) {
    GeneratedHistory& h = history();
    {
        HistoryOverview warm_up(h.root, h.index, h.settings);
        (void)warm_up.load(TODAY);
    }
    for (auto _ : state) {
        HistoryOverview overview(h.root, h.index, h.settings);
        const IndexSync sync = overview.load(TODAY);
        if (!sync.ok || sync.rebuilt || overview.machines().size() != MACHINES)
            state.SkipWithError("the warm index was not used");
        benchmark::DoNotOptimize(overview.machines().data());
    }
    report_memory(state);
}

void BM_ModelOpensCold(benchmark::State& state) {
    GeneratedHistory& h = history();
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove(h.index);
        state.ResumeTiming();
        HistoryOverview overview(h.root, h.index, h.settings);
        const IndexSync sync = overview.load(TODAY);
        if (!sync.ok || !sync.rebuilt || sync.added != RUNS)
            state.SkipWithError("the index was not rebuilt from the folder");
        benchmark::DoNotOptimize(overview.machines().data());
    }
    report_memory(state);
}

// The dialog's reading, started and shown: it runs in the background, its result shown through the
// event loop.
void read_and_show(HistoryDialog& dialog) {
    QEventLoop loop;
    QObject::connect(&dialog, &HistoryDialog::job_ended, &loop, &QEventLoop::quit);
    dialog.reload();
    if (dialog.busy())
        loop.exec();
}

void BM_DialogOpensWarm(benchmark::State& state) {
    GeneratedHistory& h = history();
    Settings settings = bench_settings(true);
    settings.HISTORY.folder = h.root.string();
    RunHistory run_history(settings, nullptr);
    HistoryDialog dialog(run_history, nullptr, [] { return TODAY; });
    read_and_show(dialog);
    for (auto _ : state) {
        read_and_show(dialog);
        benchmark::DoNotOptimize(dialog.reading().machines.data());
    }
    report_memory(state);
}

// The refresh tick at a 10 ms period on a precise timer, as the window's own timer runs it: with
// `history_at_work`, while the dialog reads the history with its index removed (a cold sync of the
// 5,000 runs) and then checks its 20,000 files, each in the background, until both have ended; else
// for as many ticks with the history quiet. Each tick's lateness is the gap since the tick before less
// the period; its cost, the tick with its repaint.
void BM_TickWhileTheHistoryWorks(benchmark::State& state) {
    const bool history_at_work = state.range(0) != 0;
    GeneratedHistory& h = history();
    Settings settings = bench_settings(false);
    settings.HISTORY.folder = h.root.string();
    RunHistory run_history(settings, nullptr);
    HistoryDialog dialog(run_history, nullptr, [] { return TODAY; });
    const auto window = make_live_window(false);
    constexpr int PERIOD_MS = 10;
    constexpr int QUIET_TICKS = 300;
    std::vector<double> late_ms;
    std::vector<double> cost_ms;
    double jobs_ms = 0.0;
    for (auto _ : state) {
        if (history_at_work)
            for (const char* suffix : {"", "-wal", "-shm"})
                std::filesystem::remove(run_history.index_path().string() + suffix);
        QEventLoop loop;
        QTimer tick;
        tick.setTimerType(Qt::PreciseTimer);
        QElapsedTimer clock;
        qint64 last = -1;
        int ticks = 0;
        QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
            const qint64 now = clock.nsecsElapsed();
            if (last >= 0)
                late_ms.push_back(std::max(0.0, static_cast<double>(now - last) / 1e6 - PERIOD_MS));
            last = now;
            tick_and_paint(*window);
            cost_ms.push_back(static_cast<double>(clock.nsecsElapsed() - now) / 1e6);
            if (!history_at_work && ++ticks >= QUIET_TICKS)
                loop.quit();
        });
        bool checking = false;
        if (history_at_work) {
            QObject::connect(&dialog, &HistoryDialog::job_ended, &loop, [&] {
                if (checking) {
                    jobs_ms += static_cast<double>(clock.nsecsElapsed()) / 1e6;
                    loop.quit();
                    return;
                }
                if (!dialog.reading().sync.rebuilt || dialog.reading().machines.size() != MACHINES)
                    state.SkipWithError("the cold reading did not rebuild the index");
                checking = true;
                dialog.check_files();
            });
            dialog.reload();
        }
        clock.start();
        tick.start(PERIOD_MS);
        loop.exec();
        if (history_at_work &&
            !dialog.results().startsWith(QStringLiteral("Checked 20000 files of 5000 runs")))
            state.SkipWithError("the check did not end as saved");
    }
    const auto percentile = [](std::vector<double> v, double p) {
        if (v.empty())
            return 0.0;
        std::sort(v.begin(), v.end());
        return v[std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())))];
    };
    state.counters["ticks"] = static_cast<double>(cost_ms.size());
    state.counters["late_p99_ms"] = percentile(late_ms, 0.99);
    state.counters["late_worst_ms"] = percentile(late_ms, 1.0);
    state.counters["tick_p99_ms"] = percentile(cost_ms, 0.99);
    state.counters["tick_worst_ms"] = percentile(cost_ms, 1.0);
    state.counters["jobs_ms"] = jobs_ms / static_cast<double>(state.iterations());
}

BENCHMARK(BM_ModelOpensWarm)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ModelOpensCold)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DialogOpensWarm)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_TickWhileTheHistoryWorks)
    ->ArgName("history_at_work")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

} // namespace
