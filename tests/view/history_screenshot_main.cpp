// The history's dialog on a made-up history, for docs/history.png: four machines, one overdue, one
// due soon, one after a FAIL; the first with five yearly runs, one of them adjusted, for its trend.
// Usage: history_screenshot <output.png>
#include "history_dialog.h"
#include "history_store.h"
#include "run_history.h"
#include "test_settings.h"

#include <QApplication>
#include <QDir>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTemporaryDir>

#include <fstream>
#include <iostream>

namespace {

// Fills a temporary history with made-up runs, opens the dialog on it at a fixed day and writes a
// picture of it to the path on the command line. Each run's small files are made in the work
// folder and handed to the store, all before the dialog is built, so that it has them to show.
void save(const HistoryStore& store, const QTemporaryDir& work, const std::string& machine,
          const std::string& date, const std::string& verdict, double a, double b) {
    RunSummary s;
    s.machine = machine;
    s.date = date + "T09:30:00";
    s.operator_name = "J. Meier";
    s.probe_serial = "PS-2291";
    s.calibration_due = "2027-06-30";
    s.plan = "0\u00B0, 90\u00B0, 180\u00B0, 270\u00B0";
    s.criterion = "Static tests, ductile metals (10.00 %)";
    s.limit_percent = 10.0;
    s.verdict = verdict;
    s.worst = {{"A", a, 0.35}, {"B", b, 0.3}};
    // Only a PASS with A above 6.0 counts as adjusted. The run with 7.2 and 5.1 gets 11.3 and 8.3
    // as found, so A starts above the 10 % limit.
    if (verdict == "PASS" && a > 6.0) {
        s.as_found = {{"A", a + 4.1}, {"B", b + 3.2}};
        s.as_left = {{"A", a}, {"B", b}};
    }
    const std::string stamp = date.substr(0, 4) + date.substr(5, 2) + date.substr(8, 2) + "_093000";
    std::vector<RunFile> files;
    for (const char* role : {"pdf", "csv", "xlsx"}) {
        const std::filesystem::path path =
            work.path().toStdString() + "/" + machine + "_alignment_report_" + stamp + "." + role;
        // The temporary stream closes at the end of the statement, so the file is complete before
        // the store gets it.
        std::ofstream(path) << role;
        files.push_back({path, role});
    }
    (void)store.add_run(s, files);
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    // Counted after QApplication has taken out the options it knows, such as -platform.
    if (argc != 2) {
        std::cerr << "usage: history_screenshot <output.png>\n";
        return 2;
    }
    // Declared before the history and the dialog, so the folder is deleted only after both are
    // gone.
    QTemporaryDir work;
    Settings settings = test_settings();
    settings.HISTORY.folder = (work.path() + "/history").toStdString();
    QDir(work.path()).mkdir(QStringLiteral("history")); // a configured folder is made by hand
    RunHistory history(settings, nullptr);
    const HistoryStore& store = history.store();
    save(store, work, "Zwick Z250 (Halle 2)", "2022-11-14", "PASS", 3.1, 2.2);
    save(store, work, "Zwick Z250 (Halle 2)", "2023-11-20", "PASS", 4.0, 2.9);
    save(store, work, "Zwick Z250 (Halle 2)", "2024-11-18", "PASS", 5.6, 3.8);
    save(store, work, "Zwick Z250 (Halle 2)", "2025-11-17", "PASS", 7.2, 5.1);
    save(store, work, "Zwick Z250 (Halle 2)", "2026-11-16", "PASS", 2.4, 1.7);
    save(store, work, "Frame 7", "2025-12-01", "PASS", 4.2, 3.0);
    save(store, work, "Instron 5985", "2026-01-25", "PASS", 2.1, 1.2);
    save(store, work, "Fatigue rig 3", "2026-12-10", "FAIL", 12.4, 8.8);
    // On this day the PASS of 2025-12-01 is overdue and that of 2026-01-25 has 22 days left.
    HistoryDialog dialog(history, nullptr, [] { return QDate(2027, 1, 3); });
    dialog.resize(1000, 720);
    dialog.show();
    dialog.select_machine(3);
    dialog.machines_table()->setCurrentCell(3, 0);
    // Lets pending layout and paint events run before the picture is taken.
    app.processEvents();
    if (!dialog.grab().save(QString::fromLocal8Bit(argv[1]))) {
        std::cerr << "could not write " << argv[1] << "\n";
        return 1;
    }
    return 0;
}
