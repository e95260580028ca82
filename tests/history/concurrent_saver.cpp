// A helper process for the sharing test: saves `count` runs of machine "Frame <n % 5>" into the history
// folder `root`, each with files of its own (named by `tag` and the run's number, but with stamps that
// the other process uses too), as a lab PC saving into a shared folder would.
#include "history_store.h"

#include <QCoreApplication>
#include <QFile>

#include <filesystem>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 5)
        return 2;
    const std::filesystem::path root = argv[1];
    const std::string tag = argv[2];
    const int count = std::stoi(argv[3]);
    const std::filesystem::path work = argv[4];
    std::filesystem::create_directories(work);
    const HistoryStore store(root);
    for (int i = 0; i < count; ++i) {
        const std::string stamp = "20270103_1015" + std::to_string(10 + i % 50);
        std::vector<RunFile> files;
        for (const char* role : {"pdf", "csv", "xlsx"}) {
            const std::filesystem::path path = work / ("alignment_report_" + stamp + "." + role);
            std::ofstream(path, std::ios::binary) << role << " of run " << i << " by " << tag;
            files.push_back({path, role});
        }
        RunSummary summary;
        summary.machine = "Frame " + std::to_string(i % 5);
        summary.date = "2027-01-03T10:15:" + std::to_string(10 + i % 50);
        summary.operator_name = tag;
        summary.verdict = "PASS";
        const StoredRun run = store.add_run(summary, files);
        if (!run.ok) {
            std::fprintf(stderr, "%s\n", run.failure.c_str());
            return 1;
        }
    }
    return 0;
}
