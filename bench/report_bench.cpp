// What saving a report costs: the document built from the run, then its PDF, CSV and workbook
// written, for runs of 20, 200 and 1,000 captures (pairs at 0° and 180°, a load each, so every
// capture adds a line to the captures table, half a machine-bending row, a plan row and a point
// to each figure); and the pagination alone over made-up blocks, whose cost must grow as the blocks'
// count does.

#include "atomic_file.h"
#include "bench_settings.h"
#include "capture.h"
#include "channel_stats.h"
#include "pagination.h"
#include "report_csv.h"
#include "report_document.h"
#include "report_pdf.h"
#include "report_xlsx.h"
#include "run_report.h"

#include <QImage>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {
// A capture of 20 frames at `axial` with a frame bending that turns with the probe and a little noise.
Capture capture_at(int number, double axial, int orientation_deg, const Settings& settings) {
    const double sign = orientation_deg == 0 ? 1.0 : -1.0;
    const double bx = 0.03 * axial * sign + 4.0;
    const double by = -0.01 * axial * sign + 2.0;
    FrameAverager averager;
    for (int frame = 0; frame < 20; ++frame) {
        const double d = 0.2 * std::sin(frame * 1.7 + number);
        add_frame(averager, {{1, axial + bx + d},
                             {2, axial + by - d},
                             {3, axial - bx + d},
                             {4, axial - by},
                             {5, axial + 0.5 * bx - d},
                             {6, axial + 0.5 * by},
                             {7, axial - 0.5 * bx + d},
                             {8, axial - 0.5 * by - d}});
    }
    Capture capture = make_capture(averager, {}, settings);
    capture.number = number;
    capture.time = "2027-01-03T10:00:00";
    capture.label = {std::to_string(number / 2 + 1) + " kN", orientation_deg, ProbeEnd::upright};
    return capture;
}

RunReport run_of(int captures) {
    const Settings settings = bench_settings(false);
    std::vector<Capture> list;
    for (int i = 0; i < captures; ++i)
        list.push_back(capture_at(i + 1, 400.0 + 10.0 * (i / 2), i % 2 == 0 ? 0 : 180, settings));
    return make_report("2027-01-03T10:30:00", {"bench", "alignment_config.yaml", 3, 50.0},
                       {"Bench frame", "Probe", "Operator", "PS-1", "2027-12-31"}, std::nullopt, list,
                       settings, {RunPlan::deg_0_180, 0});
}

QImage window_picture() {
    QImage image(1280, 760, QImage::Format_RGB32);
    image.fill(Qt::lightGray);
    return image;
}

void BM_SaveReport(benchmark::State& state) {
    const RunReport report = run_of(static_cast<int>(state.range(0)));
    const QImage picture = window_picture();
    const fs::path dir =
        fs::temp_directory_path() / ("alignment_report_bench_" + std::to_string(state.range(0)));
    fs::create_directories(dir);
    for (auto _ : state) {
        const ReportDocument document = report_document(report);
        const bool ok = write_report_pdf(dir / "r.pdf", document, picture) &&
                        write_file_atomically(dir / "r.csv", report_csv_text(document)) &&
                        write_report_xlsx(dir / "r.xlsx", document);
        if (!ok)
            state.SkipWithError("a report file could not be written");
    }
    state.SetComplexityN(state.range(0));
    std::error_code ignored;
    fs::remove_all(dir, ignored);
}
BENCHMARK(BM_SaveReport)
    ->Arg(20)
    ->Arg(200)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

void BM_BuildDocument(benchmark::State& state) {
    const RunReport report = run_of(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(report_document(report));
}
BENCHMARK(BM_BuildDocument)->Arg(20)->Arg(200)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_Paginate(benchmark::State& state) {
    std::vector<LayoutBlock> blocks;
    for (long i = 0; i < state.range(0); ++i) {
        const bool heading = i % 50 == 0;
        blocks.push_back({heading ? 12.0 : 3.0 + static_cast<double>(i % 7), heading, i % 500 == 0,
                          heading ? -1 : (i / 50) * 50});
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(paginate(blocks, 250.0));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_Paginate)->RangeMultiplier(10)->Range(1000, 1000000)->Complexity(benchmark::oN);
} // namespace
