/*
 * Shows the history kept by a RunHistory as a table of machines, a table of the chosen machine's
 * runs and its trend, refilled from a fresh HistoryOverview at each reload. Control runs one way:
 * reload() fills the machines and picks one, select_machine() stores its key, and show_runs()
 * fills the runs, buttons and trend from that key. Table rows are matched to the overview's
 * entries by position alone, so rows must keep the overview's order. select_machine() and
 * show_runs() read the overview unchecked and need a reload() before them; showing the dialog does
 * one.
 */
#include "history_dialog.h"

#include "file_check.h"
#include "history_import.h"
#include "qt_path.h"
#include "run_history.h"
#include "trend_chart.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QUrl>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Also marks a failed verdict and an unreadable run in the runs' table, not only a machine that is
// overdue.
const QColor OVERDUE(255, 205, 205);
const QColor DUE_SOON(255, 226, 160);

[[nodiscard]] QString text(const std::string& s) {
    return QString::fromStdString(s);
}

// Cells can't be edited and one whole row is selected at a time. Sorting stays off, because
// callers use a row's number as an index into the overview's lists.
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

// The table takes ownership of the item and deletes the one it replaces. A default QColor is
// invalid and leaves the cell's background as the style has it.
void set(QTableWidget* t, int row, int column, const QString& value, const QColor& background = {}) {
    auto* item = new QTableWidgetItem(value);
    if (background.isValid())
        item->setBackground(background);
    t->setItem(row, column, item);
}

// "2.00 % ± 0.25 %"; "–" where there is none.
[[nodiscard]] QString percent_text(const PlaneFigure* f) {
    // A null figure and a NaN or infinite percentage both give the dash. An expanded value that
    // isn't finite only drops the second part: 2.0 with NaN gives "2.00 %".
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

// Keeps a reference to `history`, which must outlive the dialog. `today` is called at each reload,
// so a dialog left open past midnight reckons with the new day from its next reload on. Nothing is
// read here: until the first reload the overview is null and the tables are empty.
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

    auto* buttons = new QHBoxLayout;
    open_pdf_ = new QPushButton(QStringLiteral("Open &PDF"));
    open_record_ = new QPushButton(QStringLiteral("Open re&cord"));
    auto* import = new QPushButton(QStringLiteral("&Import\u2026"));
    auto* check = new QPushButton(QStringLiteral("Check &files"));
    auto* close = new QPushButton(QStringLiteral("Close"));
    // A push button in a QDialog is an auto-default one unless told otherwise, and Enter would
    // then press it.
    for (QPushButton* b : {open_pdf_, open_record_, import, check, close}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);
    results_ = new QPlainTextEdit;
    results_->setReadOnly(true);
    results_->setMaximumHeight(110);
    // Hidden until an import, a check or a file that can't be opened has something to say.
    results_->hide();
    layout->addWidget(results_);

    connect(machines_, &QTableWidget::currentCellChanged, this, [this](int row) { select_machine(row); });
    // Runs when the user moves to another row; show_runs() blocks this signal while it fills the
    // table and sets the buttons itself.
    connect(runs_, &QTableWidget::currentCellChanged, this, [this] {
        const IndexedRun* run = selected_run();
        open_pdf_->setEnabled(run != nullptr);
        open_record_->setEnabled(run != nullptr);
    });
    connect(open_pdf_, &QPushButton::clicked, this, [this] { open_file("pdf"); });
    connect(open_record_, &QPushButton::clicked, this, [this] { open_file("record"); });
    connect(import, &QPushButton::clicked, this, [this] {
        const QString folder =
            QFileDialog::getExistingDirectory(this, QStringLiteral("Import records and reports"));
        if (!folder.isEmpty())
            import_folder(folder);
    });
    connect(check, &QPushButton::clicked, this, &HistoryDialog::check_files);
    // Hiding keeps the dialog and its chosen machine for the next showing, which reloads.
    connect(close, &QPushButton::clicked, this, &QDialog::hide);
    // A hidden dialog can skip this, since showEvent() reloads anyway.
    connect(&history_, &RunHistory::runs_added, this, [this] {
        if (isVisible())
            reload();
    });
    resize(900, 700);
}

HistoryDialog::~HistoryDialog() = default;

void HistoryDialog::showEvent(QShowEvent* event) {
    // Each showing reads the folder anew: other PCs may have saved into it meanwhile.
    reload();
    QDialog::showEvent(event);
}

// Replaces the whole overview, then refills both tables and the trend from it. The machine shown
// before stays chosen if its key is still there; otherwise the first one is taken.
void HistoryDialog::reload() {
    overview_ =
        std::make_unique<HistoryOverview>(history_.root(), history_.index_path(), history_.settings());
    const IndexSync sync = overview_->load(today_());
    // An error takes the place of the note; with neither, the label is hidden and takes no room.
    note_->setText(!sync.error.empty() ? text(sync.error) : text(sync.note));
    note_->setVisible(!note_->text().isEmpty());
    const std::string shown = machine_;
    QStringList names;
    {
        // Without the blocker, clearing the rows and setting the current cell would call
        // select_machine() on a half-filled table. The one call needed follows once the block has
        // ended.
        const QSignalBlocker blocker(machines_);
        machines_->setRowCount(0);
        // -1 leaves no current row, so an empty history ends in select_machine(-1), which clears
        // the key, the runs and the trend's name.
        int select = overview_->machines().empty() ? -1 : 0;
        for (const MachineOverview& m : overview_->machines()) {
            const int row = machines_->rowCount();
            machines_->insertRow(row);
            // States other than these two get an invalid colour, which means no background.
            const QColor colour = m.due.state == DueState::overdue    ? OVERDUE
                                  : m.due.state == DueState::due_soon ? DUE_SOON
                                                                      : QColor();
            QString name = text(m.name);
            if (m.unreadable > 0)
                name += QStringLiteral(" (%1 unreadable)").arg(m.unreadable);
            // The bare name goes to the history, without the count of unreadable runs that the
            // table shows.
            names << text(m.name);
            set(machines_, row, 0, name);
            set(machines_, row, 1, m.due.last.isValid() ? m.due.last.toString(Qt::ISODate) : QString());
            set(machines_, row, 2, text(m.due.verdict));
            set(machines_, row, 3,
                m.due.next_due.isValid() ? m.due.next_due.toString(Qt::ISODate) : QStringLiteral("now"),
                colour);
            set(machines_, row, 4, text(m.due.words), colour);
            // Matched by key and not by row, as a reload can shift rows: a machine that moved from
            // row 0 to row 1 is still the one selected.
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
    // A row outside the list, such as -1 for no selection, gives an empty key.
    const auto& machines = overview_->machines();
    machine_ = row >= 0 && row < static_cast<int>(machines.size())
                   ? machines[static_cast<std::size_t>(row)].key
                   : std::string();
    show_runs();
}

void HistoryDialog::show_runs() {
    // Filling the table would otherwise fire the handler that sets the buttons, again and again
    // for rows not yet complete; they are set once below.
    const QSignalBlocker blocker(runs_);
    runs_->setRowCount(0);
    QString name;
    for (const MachineOverview& m : overview_->machines())
        if (m.key == machine_)
            name = text(m.name);
    for (const IndexedRun* run : overview_->runs_of(machine_)) {
        const int row = runs_->rowCount();
        runs_->insertRow(row);
        // The date's "T" becomes a space for reading: "2024-05-01T10:30" shows as "2024-05-01
        // 10:30".
        const RunSummary& s = run->summary;
        set(runs_, row, 0, text(s.date).replace(QLatin1Char('T'), QLatin1Char(' ')));
        if (!run->unreadable.empty()) {
            set(runs_, row, 6,
                QStringLiteral("unreadable: %1 (%2)").arg(text(run->unreadable), text(run->manifest)),
                OVERDUE);
            // An unreadable run keeps its row, with only the date and the reason filled in.
            // Leaving the row out would shift the later ones against runs_of(), which
            // selected_run() indexes by row.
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
    // The last row is the one picked at first. If it is unreadable, it is still current but both
    // buttons are disabled.
    if (runs_->rowCount() > 0)
        runs_->setCurrentCell(runs_->rowCount() - 1, 0);
    const IndexedRun* run = selected_run();
    open_pdf_->setEnabled(run != nullptr);
    open_record_->setEnabled(run != nullptr);
    trend_->set_trend(overview_->trend_of(machine_), name);
}

// Null when there is no overview yet, no current row, or the row's run is unreadable. The run is
// looked up anew at each call, so no pointer is held across a reload, which replaces the overview.
const IndexedRun* HistoryDialog::selected_run() const {
    const std::vector<const IndexedRun*> runs =
        overview_ ? overview_->runs_of(machine_) : std::vector<const IndexedRun*>{};
    const int row = runs_->currentRow();
    if (row < 0 || row >= static_cast<int>(runs.size()) ||
        !runs[static_cast<std::size_t>(row)]->unreadable.empty())
        return nullptr;
    return runs[static_cast<std::size_t>(row)];
}

void HistoryDialog::open_file(const char* role) {
    const IndexedRun* run = selected_run();
    if (run == nullptr)
        return;
    // Three outcomes: a file that is listed and not refused is opened, a listed one with a refusal
    // shows the reason, and an unlisted one is reported as not kept.
    const KeptFile kept = overview_->kept_file(*run, role);
    if (kept.listed && kept.refusal.empty()) {
        const QString path = qt_path(kept.path);
        // A record is handed on through the signal for the receiver to open; other roles go to the
        // desktop's program for that file type.
        if (std::string(role) == "record")
            Q_EMIT open_record_requested(path);
        else
            QDesktopServices::openUrl(QUrl::fromLocalFile(path));
        return;
    }
    results_->setPlainText(kept.listed
                               ? QStringLiteral("The run's %1 is not opened: %2.")
                                     .arg(QString::fromLatin1(role), text(kept.refusal))
                               : QStringLiteral("This run keeps no %1.").arg(QString::fromLatin1(role)));
    results_->show();
}

void HistoryDialog::import_folder(const QString& folder) {
    // The leading :: picks the free function; the plain name would find this method.
    const std::vector<ImportedFile> imported =
        ::import_folder(history_.store(), fs_path(folder), history_.channels(), history_.criteria());
    QStringList lines;
    int kept = 0;
    for (const ImportedFile& f : imported) {
        kept += f.kept ? 1 : 0;
        lines << QStringLiteral("%1: %2").arg(qt_path(f.path.filename()), text(f.words));
    }
    lines.prepend(QStringLiteral("Imported from %1: %2 of %3 files kept.")
                      .arg(folder)
                      .arg(kept)
                      .arg(static_cast<int>(imported.size())));
    // Shows the imported runs before the outcome is written. reload() leaves the results box
    // alone.
    reload();
    results_->setPlainText(lines.join(QLatin1Char('\n')));
    results_->show();
}

void HistoryDialog::check_files() {
    const FileCheck check = ::check_files(history_.root());
    QStringList lines;
    // The two texts take their counts in opposite order. With 3 runs, 8 files as saved and 1
    // finding, the second reads "Checked 3 runs: 8 files as saved, 1 finding."
    lines << (check.findings.empty() ? QStringLiteral("Checked %1 files of %2 runs: all as saved.")
                                           .arg(check.files)
                                           .arg(check.manifests)
                                     : QStringLiteral("Checked %1 runs: %2 files as saved, %3 %4.")
                                           .arg(check.manifests)
                                           .arg(check.files)
                                           .arg(static_cast<int>(check.findings.size()))
                                           .arg(check.findings.size() == 1 ? QStringLiteral("finding")
                                                                           : QStringLiteral("findings")));
    for (const FileFinding& f : check.findings)
        lines << QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(qt_path(f.path)), text(f.words));
    results_->setPlainText(lines.join(QLatin1Char('\n')));
    results_->show();
}

QString HistoryDialog::note() const {
    return note_->text();
}

QString HistoryDialog::results() const {
    return results_->toPlainText();
}
