#include "history_dialog.h"

#include "file_check.h"
#include "history_import.h"
#include "history_store.h"
#include "qt_path.h"
#include "run_history.h"
#include "trend_chart.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QUrl>
#include <QVBoxLayout>

#include <cmath>
#include <memory>

namespace {

const QColor OVERDUE(255, 205, 205);
const QColor DUE_SOON(255, 226, 160);

[[nodiscard]] QString text(const std::string& s) {
    return QString::fromStdString(s);
}

[[nodiscard]] QTableWidget* table(const QStringList& headings) {
    auto* t = new QTableWidget(0, static_cast<int>(headings.size()));
    t->setHorizontalHeaderLabels(headings);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->verticalHeader()->hide();
    t->horizontalHeader()->setStretchLastSection(true);
    return t;
}

void set(QTableWidget* t, int row, int column, const QString& value, const QColor& background = {}) {
    auto* item = new QTableWidgetItem(value);
    if (background.isValid())
        item->setBackground(background);
    t->setItem(row, column, item);
}

// "2.00 % ± 0.25 %"; "–" where there is none.
[[nodiscard]] QString percent_text(const PlaneFigure* f) {
    if (f == nullptr || !std::isfinite(f->percent))
        return QStringLiteral("\u2013");
    const QString percent = QStringLiteral("%1 %").arg(f->percent, 0, 'f', 2);
    return std::isfinite(f->expanded) ? percent + QStringLiteral(" \u00B1 %1 %").arg(f->expanded, 0, 'f', 2)
                                      : percent;
}

// "A 1.20 %, B 0.80 %"; empty without figures.
[[nodiscard]] QString planes_text(const std::vector<PlaneFigure>& figures) {
    QStringList parts;
    for (const PlaneFigure& f : figures)
        parts << QStringLiteral("%1 %2").arg(text(f.plane), percent_text(&f));
    return parts.join(QStringLiteral(", "));
}

} // namespace

HistoryDialog::HistoryDialog(RunHistory& history, QWidget* parent, std::function<QDate()> today)
    : QDialog(parent), history_(history),
      today_(today ? std::move(today) : std::function<QDate()>([] { return QDate::currentDate(); })) {
    setWindowTitle(QStringLiteral("Alignment history"));
    setModal(false);
    auto* layout = new QVBoxLayout(this);
    auto* where = new QLabel(QStringLiteral("History folder: %1").arg(qt_path(history_.root())));
    where->setTextInteractionFlags(Qt::TextSelectableByMouse);
    where->setWordWrap(true);
    layout->addWidget(where);
    note_ = new QLabel;
    note_->setWordWrap(true);
    layout->addWidget(note_);

    machines_ = table({QStringLiteral("Machine"), QStringLiteral("Last verification"),
                       QStringLiteral("Verdict"), QStringLiteral("Next due"), QStringLiteral("State")});
    runs_ = table({QStringLiteral("Date"), QStringLiteral("Operator"), QStringLiteral("Probe serial"),
                   QStringLiteral("Calibration due"), QStringLiteral("Plan"), QStringLiteral("Criterion"),
                   QStringLiteral("Verdict"), QStringLiteral("Worst machine bending"),
                   QStringLiteral("As found"), QStringLiteral("As left")});
    trend_ = new TrendChart;
    auto* split = new QSplitter(Qt::Vertical);
    split->addWidget(machines_);
    split->addWidget(runs_);
    split->addWidget(trend_);
    layout->addWidget(split, 1);

    // The running job: where it is, and its Cancel.
    auto* job_row = new QHBoxLayout;
    progress_ = new QLabel;
    cancel_ = new QPushButton(QStringLiteral("Cance&l"));
    cancel_->setAutoDefault(false);
    job_row->addWidget(progress_, 1);
    job_row->addWidget(cancel_);
    layout->addLayout(job_row);

    auto* buttons = new QHBoxLayout;
    open_pdf_ = new QPushButton(QStringLiteral("Open &PDF"));
    open_record_ = new QPushButton(QStringLiteral("Open re&cord"));
    import_ = new QPushButton(QStringLiteral("&Import\u2026"));
    check_ = new QPushButton(QStringLiteral("Check &files"));
    auto* close = new QPushButton(QStringLiteral("Close"));
    for (QPushButton* b : {open_pdf_, open_record_, import_, check_, close}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);
    results_ = new QPlainTextEdit;
    results_->setReadOnly(true);
    results_->setMaximumHeight(110);
    results_->hide();
    layout->addWidget(results_);

    connect(machines_, &QTableWidget::currentCellChanged, this, [this](int row) { select_machine(row); });
    connect(runs_, &QTableWidget::currentCellChanged, this, [this] {
        const IndexedRun* run = selected_run();
        open_pdf_->setEnabled(run != nullptr);
        open_record_->setEnabled(run != nullptr);
    });
    connect(open_pdf_, &QPushButton::clicked, this, [this] { open_file("pdf"); });
    connect(open_record_, &QPushButton::clicked, this, [this] { open_file("record"); });
    connect(import_, &QPushButton::clicked, this, [this] {
        const QString folder =
            QFileDialog::getExistingDirectory(this, QStringLiteral("Import records and reports"));
        if (!folder.isEmpty())
            import_folder(folder);
    });
    connect(check_, &QPushButton::clicked, this, &HistoryDialog::check_files);
    connect(cancel_, &QPushButton::clicked, this, &HistoryDialog::cancel);
    connect(close, &QPushButton::clicked, this, &QDialog::hide);

    job_ = new BackgroundJob(this);
    connect(job_, &BackgroundJob::progress, progress_, &QLabel::setText);
    connect(job_, &BackgroundJob::finished, this, &HistoryDialog::show_job);
    connect(job_, &BackgroundJob::failed, this, [this](const QString& why) {
        show_results({QStringLiteral("The history's work ended without a result: %1").arg(why)});
        show_job();
    });
    show_job();
    connect(&history_, &RunHistory::runs_added, this, [this] {
        if (isVisible())
            reload();
    });
    resize(900, 700);
}

HistoryDialog::~HistoryDialog() {
    // Its result is dropped; the job's object waits a bounded time for its thread as it goes.
    (void)job_->cancel();
}

void HistoryDialog::showEvent(QShowEvent* event) {
    // Each showing reads the folder anew: other PCs may have saved into it meanwhile. Until that ends,
    // the tables show what was read last.
    reload();
    QDialog::showEvent(event);
}

void HistoryDialog::hideEvent(QHideEvent* event) {
    cancel();
    QDialog::hideEvent(event);
}

bool HistoryDialog::busy() const {
    return job_->running();
}

QString HistoryDialog::progress() const {
    return job_->running() ? progress_->text() : QString();
}

bool HistoryDialog::start(Job kind, const QString& line, BackgroundJob::Work work) {
    if (!job_->start(line, std::move(work)))
        return false;
    running_ = kind;
    show_job();
    return true;
}

void HistoryDialog::show_job() {
    // A reload asked for meanwhile reads once the job is done, never beside it.
    if (!job_->running() && read_again_) {
        read_again_ = false;
        reload();
    }
    const bool running = job_->running();
    if (!running)
        running_ = Job::none;
    progress_->setVisible(running);
    cancel_->setVisible(running);
    import_->setEnabled(!running);
    check_->setEnabled(!running);
    if (!running)
        Q_EMIT job_ended();
}

void HistoryDialog::cancel() {
    if (!job_->running())
        return;
    const Job kind = running_;
    const QString file = job_->cancel();
    read_again_ = false;
    const QString at = file.isEmpty() ? QString() : QDir::toNativeSeparators(file);
    switch (kind) {
    case Job::reading:
        show_results(
            {QStringLiteral("Reading the history cancelled; the tables show what was read before.")});
        break;
    case Job::import:
        // The import can't stop between a run's files and its manifest: it ends in the background.
        show_results({at.isEmpty()
                          ? QStringLiteral("Import cancelled: it ends in the background, and what it "
                                           "keeps is listed at the next reading; importing the folder "
                                           "again adds nothing twice.")
                          : QStringLiteral("Import cancelled at %1: it ends in the background, and what "
                                           "it keeps is listed at the next reading; importing the "
                                           "folder again adds nothing twice.")
                                .arg(at)});
        break;
    case Job::check:
        show_results({at.isEmpty()
                          ? QStringLiteral("Check files cancelled before its first file.")
                          : QStringLiteral("Check files cancelled at %1; nothing is changed.").arg(at)});
        break;
    case Job::none:
        break;
    }
    show_job();
}

void HistoryDialog::reload() {
    if (job_->running()) {
        read_again_ = true;
        return;
    }
    const std::filesystem::path root = history_.root();
    const std::filesystem::path index = history_.index_path();
    const HistorySettings settings = history_.settings();
    const QDate today = today_();
    const StepHook hook = step_hook_;
    const QString line = QStringLiteral("Reading the history\u2026");
    start(Job::reading, line, [this, root, index, settings, today, hook, line](JobSteps& steps) {
        if (!steps.step(line, qt_path(root)))
            return std::function<void()>();
        if (hook)
            hook(root);
        if (steps.cancelled())
            return std::function<void()>();
        auto reading = std::make_shared<HistoryReading>(read_history(root, index, settings, today));
        return std::function<void()>([this, reading] { show_reading(std::move(*reading)); });
    });
}

void HistoryDialog::show_reading(HistoryReading reading) {
    reading_ = std::move(reading);
    const IndexSync& sync = reading_.sync;
    note_->setText(!sync.error.empty() ? text(sync.error) : text(sync.note));
    note_->setVisible(!note_->text().isEmpty());
    const std::string shown = machine_;
    QStringList names;
    {
        const QSignalBlocker blocker(machines_);
        machines_->setRowCount(0);
        int select = reading_.machines.empty() ? -1 : 0;
        for (const MachineOverview& m : reading_.machines) {
            const int row = machines_->rowCount();
            machines_->insertRow(row);
            const QColor colour = m.due.state == DueState::overdue    ? OVERDUE
                                  : m.due.state == DueState::due_soon ? DUE_SOON
                                                                      : QColor();
            QString name = text(m.name);
            if (m.unreadable > 0)
                name += QStringLiteral(" (%1 unreadable)").arg(m.unreadable);
            names << text(m.name);
            set(machines_, row, 0, name);
            set(machines_, row, 1, m.due.last.isValid() ? m.due.last.toString(Qt::ISODate) : QString());
            set(machines_, row, 2, text(m.due.verdict));
            set(machines_, row, 3,
                m.due.next_due.isValid() ? m.due.next_due.toString(Qt::ISODate) : QStringLiteral("now"),
                colour);
            set(machines_, row, 4, text(m.due.words), colour);
            if (m.key == shown)
                select = row;
        }
        machines_->resizeColumnsToContents();
        machines_->setCurrentCell(select, 0);
    }
    history_.set_machine_names(names);
    select_machine(machines_->currentRow());
}

void HistoryDialog::select_machine(int row) {
    const auto& machines = reading_.machines;
    machine_ = row >= 0 && row < static_cast<int>(machines.size())
                   ? machines[static_cast<std::size_t>(row)].key
                   : std::string();
    show_runs();
}

void HistoryDialog::show_runs() {
    const QSignalBlocker blocker(runs_);
    runs_->setRowCount(0);
    QString name;
    for (const MachineOverview& m : reading_.machines)
        if (m.key == machine_)
            name = text(m.name);
    for (const IndexedRun& run : reading_.runs_of(machine_)) {
        const int row = runs_->rowCount();
        runs_->insertRow(row);
        const RunSummary& s = run.summary;
        set(runs_, row, 0, text(s.date).replace(QLatin1Char('T'), QLatin1Char(' ')));
        if (!run.unreadable.empty()) {
            set(runs_, row, 6,
                QStringLiteral("unreadable: %1 (%2)").arg(text(run.unreadable), text(run.manifest)), OVERDUE);
            continue;
        }
        set(runs_, row, 1, text(s.operator_name));
        set(runs_, row, 2, text(s.probe_serial));
        set(runs_, row, 3, text(s.calibration_due));
        set(runs_, row, 4, text(s.plan));
        set(runs_, row, 5, text(s.criterion));
        set(runs_, row, 6, text(s.verdict), s.verdict == "FAIL" ? OVERDUE : QColor());
        set(runs_, row, 7, planes_text(s.worst));
        set(runs_, row, 8, planes_text(s.as_found));
        set(runs_, row, 9, planes_text(s.as_left));
    }
    runs_->resizeColumnsToContents();
    if (runs_->rowCount() > 0)
        runs_->setCurrentCell(runs_->rowCount() - 1, 0);
    const IndexedRun* run = selected_run();
    open_pdf_->setEnabled(run != nullptr);
    open_record_->setEnabled(run != nullptr);
    trend_->set_trend(reading_.trend_of(machine_), name);
}

const IndexedRun* HistoryDialog::selected_run() const {
    const std::vector<IndexedRun>& runs = reading_.runs_of(machine_);
    const int row = runs_->currentRow();
    if (row < 0 || row >= static_cast<int>(runs.size()) ||
        !runs[static_cast<std::size_t>(row)].unreadable.empty())
        return nullptr;
    return &runs[static_cast<std::size_t>(row)];
}

void HistoryDialog::open_file(const char* role) {
    const IndexedRun* run = selected_run();
    if (run == nullptr)
        return;
    // Only the paths: the overview made here never opens the index.
    const KeptFile kept =
        HistoryOverview(history_.root(), history_.index_path(), history_.settings()).kept_file(*run, role);
    if (kept.listed && kept.refusal.empty()) {
        const QString path = qt_path(kept.path);
        if (std::string(role) == "record")
            Q_EMIT open_record_requested(path);
        else
            QDesktopServices::openUrl(QUrl::fromLocalFile(path));
        return;
    }
    show_results({kept.listed ? QStringLiteral("The run's %1 is not opened: %2.")
                                    .arg(QString::fromLatin1(role), text(kept.refusal))
                              : QStringLiteral("This run keeps no %1.").arg(QString::fromLatin1(role))});
}

void HistoryDialog::import_folder(const QString& folder) {
    // The job's own store: its hook tells where the import is, file by file.
    const std::filesystem::path root = history_.root();
    const bool may_make_root = history_.settings().folder.empty();
    const std::vector<int> channels = history_.channels();
    const std::vector<AcceptanceCriterion> criteria = history_.criteria();
    const StepHook hook = step_hook_;
    const QString line = QStringLiteral("Importing from %1\u2026").arg(QDir::toNativeSeparators(folder));
    (void)start(Job::import, line,
                [this, root, may_make_root, channels, criteria, hook, line, folder](JobSteps& steps) {
                    const HistoryStore store(
                        root,
                        [&](const std::filesystem::path& file) {
                            (void)steps.step(line, qt_path(file));
                            if (hook)
                                hook(file);
                        },
                        may_make_root);
                    auto imported = std::make_shared<std::vector<ImportedFile>>(
                        ::import_folder(store, fs_path(folder), channels, criteria));
                    return std::function<void()>([this, imported, folder] {
                        QStringList lines;
                        int kept = 0;
                        for (const ImportedFile& f : *imported) {
                            kept += f.kept ? 1 : 0;
                            lines << QStringLiteral("%1: %2").arg(qt_path(f.path.filename()), text(f.words));
                        }
                        lines.prepend(QStringLiteral("Imported from %1: %2 of %3 files kept.")
                                          .arg(folder)
                                          .arg(kept)
                                          .arg(static_cast<int>(imported->size())));
                        show_results(lines);
                        read_again_ = true; // once this job is done: what it kept joins the tables
                    });
                });
}

void HistoryDialog::check_files() {
    const std::filesystem::path root = history_.root();
    const StepHook hook = step_hook_;
    (void)start(Job::check, QStringLiteral("Checking files\u2026"), [this, root, hook](JobSteps& steps) {
        const QLocale locale;
        auto check = std::make_shared<FileCheck>(
            ::check_files(root, [&](const std::filesystem::path& file, int run, int runs) {
                if (!steps.step(QStringLiteral("Checking files\u2026 %1 of %2 runs")
                                    .arg(locale.toString(run), locale.toString(runs)),
                                qt_path(file)))
                    return false;
                if (hook)
                    hook(file);
                return !steps.cancelled();
            }));
        if (steps.cancelled())
            return std::function<void()>();
        return std::function<void()>([this, check] {
            QStringList lines;
            lines << (check->findings.empty()
                          ? QStringLiteral("Checked %1 files of %2 runs: all as saved.")
                                .arg(check->files)
                                .arg(check->manifests)
                          : QStringLiteral("Checked %1 runs: %2 files as saved, %3 %4.")
                                .arg(check->manifests)
                                .arg(check->files)
                                .arg(static_cast<int>(check->findings.size()))
                                .arg(check->findings.size() == 1 ? QStringLiteral("finding")
                                                                 : QStringLiteral("findings")));
            for (const FileFinding& f : check->findings)
                lines << QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(qt_path(f.path)),
                                                      text(f.words));
            show_results(lines);
        });
    });
}

void HistoryDialog::show_results(const QStringList& lines) {
    results_->setPlainText(lines.join(QLatin1Char('\n')));
    results_->show();
}

QString HistoryDialog::note() const {
    return note_->text();
}

QString HistoryDialog::results() const {
    return results_->toPlainText();
}
