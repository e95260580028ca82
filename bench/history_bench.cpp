// Opening the alignment history: a generated history of 5,000 runs over 50 machines (each run's PDF,
// CSV, workbook and record as small files, and its manifest), read by the dialog's model with the
// index warm (brought up to date: nothing to add) and cold (the index rebuilt from the folder), and
// the dialog itself shown anew with the index warm. Peak resident memory is reported with each.

#include "bench_settings.h"
#include "history_dialog.h"
#include "history_overview.h"
#include "history_store.h"
#include "process_stats.h"
#include "run_history.h"

#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

// Generation and checks share these two counts: the warm benchmark expects MACHINES machines, the
// cold one RUNS added runs. Keep RUNS a multiple of MACHINES so that each machine gets equally
// many runs.
constexpr int RUNS = 5000;
constexpr int MACHINES = 50;
// Fixed, so that a load gives the same result whatever day the benchmark runs.
const QDate TODAY(2027, 1, 3);

// The temporary folder lives as long as this object and is deleted with it. The index lies beside
// the history root, not in it, so the cold benchmark can delete it without touching a run.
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
        // Machines take turns: i = 123 gives machine 23, run 2, dated 14 days after the first,
        // 2008-01-21.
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
            // Set by run number alone, not derived from the figures below: runs 3, 20, 37, 54, 71
            // and 88 fail, 6 of a machine's 100.
            s.verdict = run % 17 == 3 ? "FAIL" : "PASS";
            s.worst = {{"A", 2.0 + run * 0.05, 0.3}, {"B", 1.0 + run * 0.03, 0.25}};
            // The stamp depends on the week only, so the 50 machines' runs of one week write the
            // same four paths in the work folder, one after another.
            const std::string stamp = date.toString(QStringLiteral("yyyyMMdd")).toStdString() + "_093000";
            std::vector<RunFile> files;
            for (const auto& [role, name] : {std::pair{"pdf", "alignment_report_" + stamp + ".pdf"},
                                             std::pair{"csv", "alignment_report_" + stamp + ".csv"},
                                             std::pair{"xlsx", "alignment_report_" + stamp + ".xlsx"},
                                             std::pair{"record", "alignment_run_" + stamp + ".csv"}}) {
                const std::filesystem::path path = work / name;
                // The temporary stream closes at the end of this statement, so the file is
                // complete before add_run gets its path.
                std::ofstream(path) << role << " of run " << i << std::string(200, '.');
                files.push_back({path, role});
            }
            // A history with a run missing would distort the figures, so a failed add ends the
            // process.
            if (!store.add_run(s, files).ok)
                std::abort();
        }
    }
};

// Built on the first call, which each benchmark makes before its timed loop, then shared: a
// benchmark finds the index as the one before left it.
GeneratedHistory& history() {
    static GeneratedHistory generated;
    return generated;
}

// The peak covers the whole process so far, including generation and earlier benchmarks, so it
// can't be credited to one benchmark alone.
void report_memory(benchmark::State& state) {
    state.counters["peak_rss_MiB"] = static_cast<double>(status_kib("VmHWM")) / 1024.0;
    state.counters["rss_MiB"] = static_cast<double>(status_kib("VmRSS")) / 1024.0;
}

void BM_ModelOpensWarm(benchmark::State& state) {
    GeneratedHistory& h = history();
    {
        // Creates or updates the index untimed, since this benchmark may be the first to run.
        HistoryOverview warm_up(h.root, h.index, h.settings);
        (void)warm_up.load(TODAY);
    }
    for (auto _ : state) {
        HistoryOverview overview(h.root, h.index, h.settings);
        const IndexSync sync = overview.load(TODAY);
        // A rebuild here would mean that the cold path had been timed.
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
        // Deleted with the clock stopped; an index that doesn't exist yet is no error. The
        // previous iteration's overview is already destroyed at this point.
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

void BM_DialogOpensWarm(benchmark::State& state) {
    GeneratedHistory& h = history();
    Settings settings = bench_settings(true);
    settings.HISTORY.folder = h.root.string();
    RunHistory run_history(settings, nullptr);
    HistoryDialog dialog(run_history, nullptr, [] { return TODAY; });
    // Brings the dialog's own index up to date first, so the loop times repeated reloads of one
    // dialog, without its construction.
    dialog.reload();
    for (auto _ : state) {
        dialog.reload();
        benchmark::DoNotOptimize(dialog.overview().machines().data());
    }
    report_memory(state);
}

BENCHMARK(BM_ModelOpensWarm)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ModelOpensCold)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DialogOpensWarm)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
