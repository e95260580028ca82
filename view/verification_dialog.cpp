/*
 * Turns the operator's input into calls on the shared RunSession and shows what comes back.
 * Actions yield a RunOutcome, whose message goes to the message line, in red when refused, and
 * whose record failure raises a warning box. Zeroing and capturing take time: start_averaging
 * begins them, the session's countdown refreshes the buttons, and averaging_ended brings the
 * result. The controls are then set from the run itself, so it stays the one source of truth.
 * Saving a report writes the files first and offers them to the history afterwards.
 */
#include "verification_dialog.h"

#include "capture_positions.h"
#include "capture_table_model.h"
#include "field_limits.h"
#include "message_box.h"
#include "path_text.h"
#include "plan_cell_text.h"
#include "record_file_dialog.h"
#include "report_files.h"
#include "run_history.h"
#include "run_summary.h"
#include "screen_fit.h"

#include <QComboBox>
#include <QCompleter>
#include <QDateTime>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStringListModel>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <cmath>

namespace {
// The combo box keeps these degrees as item data, and start_averaging reads that data, not the
// text with its degree sign.
constexpr std::array<int, 4> ORIENTATIONS_DEG{0, 90, 180, 270};

QString local_time_iso(const QDateTime& when) {
    return when.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
}

QString text_of(const std::string& utf8) {
    return QString::fromStdString(utf8);
}

// A file's path as the operator finds it: absolute, with the platform's separators.
QString shown_path(const std::filesystem::path& path) {
    // An absolute path passes through unchanged; a relative one is taken from the current
    // directory.
    return QDir::toNativeSeparators(QDir::current().absoluteFilePath(text_of(path_text(path))));
}
} // namespace

// Builds the controls, connects them, then fills them from the session. The steps are order
// dependent: a combo box emits a change of index when its first entry is added, so the plan and
// criterion boxes are connected after they are filled.
VerificationDialog::VerificationDialog(RunSession& session, QWidget* parent)
    : QDialog(parent), session_(session) {
    setWindowTitle(QStringLiteral("Verification run"));
    setModal(false);

    auto* layout = new QVBoxLayout(this);
    // The controls are made without a parent; adding their layouts to the dialog's layout makes
    // the dialog their parent, which then deletes them.
    machine_ = new QLineEdit;
    specimen_ = new QLineEdit;
    operator_ = new QLineEdit;
    probe_serial_ = new QLineEdit;
    calibration_due_ = new QLineEdit;
    calibration_due_->setPlaceholderText(QStringLiteral("e.g. 2027-06-30"));
    load_ = new QLineEdit;
    load_->setPlaceholderText(QStringLiteral("e.g. 10 kN"));
    orientation_ = new QComboBox;
    for (const int degrees : ORIENTATIONS_DEG)
        orientation_->addItem(QStringLiteral("%1\u00B0").arg(degrees), degrees);
    probe_end_ = new QComboBox;
    // The enum value travels as an int in the item data and is cast back in start_averaging, so
    // the order and wording of the entries can change freely.
    probe_end_->addItem(QStringLiteral("Upright"), static_cast<int>(ProbeEnd::upright));
    probe_end_->addItem(QStringLiteral("Inverted"), static_cast<int>(ProbeEnd::inverted));
    zero_mode_ = new QComboBox;
    zero_mode_->addItem(QStringLiteral("Hanging free from one grip"),
                        static_cast<int>(ZeroMode::hanging_free));
    zero_mode_->addItem(QStringLiteral("Clamped in both grips"), static_cast<int>(ZeroMode::clamped));
    plan_ = new QComboBox;
    for (const RunPlan plan : RUN_PLANS)
        plan_->addItem(text_of(plan_name(plan)), static_cast<int>(plan));
    criterion_ = new QComboBox;
    // These entries carry no data: an entry's position is the run's criterion index, which
    // choose_criterion and show_choices rely on. They must stay in the order of criteria().
    for (const AcceptanceCriterion& criterion : session_.run().criteria())
        criterion_->addItem(text_of(criterion_label(criterion)));
    capture_time_ = new QDoubleSpinBox;
    capture_time_->setDecimals(1);
    capture_time_->setRange(0.2, 60.0);
    capture_time_->setSingleStep(0.5);
    capture_time_->setValue(2.0);
    capture_time_->setSuffix(QStringLiteral(" s"));

    // Who and what on the left; the run's plan, the next capture and how to zero on the right.
    auto* forms = new QHBoxLayout;
    auto* about = new QFormLayout;
    about->addRow(QStringLiteral("&Machine"), machine_);
    about->addRow(QStringLiteral("&Specimen"), specimen_);
    about->addRow(QStringLiteral("O&perator"), operator_);
    about->addRow(QStringLiteral("Probe seri&al no."), probe_serial_);
    about->addRow(QStringLiteral("Calibration d&ue"), calibration_due_);
    auto* run = new QFormLayout;
    run->addRow(QStringLiteral("Pla&n"), plan_);
    run->addRow(QStringLiteral("Cr&iterion"), criterion_);
    run->addRow(QStringLiteral("&Load"), load_);
    run->addRow(QStringLiteral("&Orientation"), orientation_);
    run->addRow(QStringLiteral("Probe &end"), probe_end_);
    run->addRow(QStringLiteral("Zero wit&h probe"), zero_mode_);
    run->addRow(QStringLiteral("Capture &time"), capture_time_);
    forms->addLayout(about, 1);
    forms->addLayout(run, 1);
    layout->addLayout(forms);

    auto* guidance = new QLabel(QStringLiteral(
        "Zero at no load with the probe hanging free from one grip, then close the second grip: the "
        "bending that closing it causes is measured, not zeroed away. Orientation 90\u00B0 means the probe "
        "turned in the grips from its 0\u00B0 gauge toward its 90\u00B0 gauge, until the 0\u00B0 gauge "
        "faces where the 90\u00B0 gauge faced. Inverted: the probe turned end over end about the line "
        "through its 0\u00B0 and 180\u00B0 gauges, plane A now below. The verdict is the machine "
        "bending's; the capture classes include the probe's own bending."));
    guidance->setWordWrap(true);
    layout->addWidget(guidance);

    auto* buttons = new QHBoxLayout;
    zero_button_ = new QPushButton(QStringLiteral("&Zero"));
    clear_zero_button_ = new QPushButton(QStringLiteral("Clear zero"));
    capture_button_ = new QPushButton(QStringLiteral("&Capture"));
    delete_button_ = new QPushButton(QStringLiteral("&Delete capture"));
    report_button_ = new QPushButton(QStringLiteral("Save &report"));
    open_button_ = new QPushButton(QStringLiteral("Open run &file\u2026"));
    for (QPushButton* button :
         {zero_button_, clear_zero_button_, capture_button_, delete_button_, report_button_, open_button_}) {
        button->setAutoDefault(false); // Enter in a text field must not zero or capture
        buttons->addWidget(button);
    }
    layout->addLayout(buttons);

    status_ = new QLabel;
    status_->setWordWrap(true);
    message_ = new QLabel;
    message_->setWordWrap(true);
    message_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(status_);
    layout->addWidget(message_);

    plan_status_ = new QLabel;
    plan_status_->setWordWrap(true);
    plan_table_ = new QTableWidget(0, 0);
    plan_table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    plan_table_->setSelectionMode(QAbstractItemView::NoSelection);
    plan_table_->setFocusPolicy(Qt::NoFocus);
    plan_table_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    plan_table_->setMaximumHeight(110);
    layout->addWidget(plan_status_);
    layout->addWidget(plan_table_);

    // The model follows the run before this dialog hears of a capture (it connects to the session first).
    captures_ = new CaptureTableModel(session_, this);
    table_ = new QTableView;
    // The view gets its selection model from setModel, so this must come before the connection to
    // selectionModel() below and before the first show_state.
    table_->setModel(captures_);
    table_->verticalHeader()->setVisible(false);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // delete_capture asks for selected rows, and Qt counts a row there only when the whole of it
    // is selected. Together with single selection this gives it one row at most.
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    layout->addWidget(table_, 1);

    connect(&session_, &RunSession::averaging_ended, this, &VerificationDialog::averaging_ended);
    // The countdown on the buttons is worked out anew in show_state each time this signal arrives;
    // the dialog runs no timer of its own.
    connect(&session_, &RunSession::counting_down, this, &VerificationDialog::show_state);
    connect(zero_button_, &QPushButton::clicked, this, [this] { start_averaging(Averaging::zero); });
    connect(capture_button_, &QPushButton::clicked, this, [this] { start_averaging(Averaging::capture); });
    connect(clear_zero_button_, &QPushButton::clicked, this, &VerificationDialog::clear_zero);
    connect(delete_button_, &QPushButton::clicked, this, &VerificationDialog::delete_capture);
    connect(report_button_, &QPushButton::clicked, this, &VerificationDialog::save_report);
    connect(open_button_, &QPushButton::clicked, this, &VerificationDialog::open_run);
    // The delete button depends on the selection, so it has to be looked at again when that
    // changes.
    connect(table_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &VerificationDialog::show_state);
    // An edit in one field sends all five texts as the new subject. Code that fills several fields
    // must therefore block their signals, as open_record does. The load is not part of the
    // subject; it is read when a capture starts.
    const auto subject_changed = [this] {
        session_.set_subject({machine_->text().toStdString(), specimen_->text().toStdString(),
                              operator_->text().toStdString(), probe_serial_->text().toStdString(),
                              calibration_due_->text().toStdString()});
    };
    for (QLineEdit* field : {machine_, specimen_, operator_, probe_serial_, calibration_due_})
        connect(field, &QLineEdit::textChanged, this, subject_changed);
    show_choices();
    connect(plan_, &QComboBox::currentIndexChanged, this, &VerificationDialog::choose_plan);
    connect(criterion_, &QComboBox::currentIndexChanged, this, &VerificationDialog::choose_criterion);

    for (QLineEdit* field : {machine_, specimen_, operator_, probe_serial_, calibration_due_, load_})
        field->setMaxLength(TEXT_FIELD_MAX_LENGTH);
    // The plan and status texts are set before the size is worked out, so that the minimum takes
    // them into account.
    show_plan();
    show_state();
    hold_whole_minimum(*this);
    resize(opening_size(*this, {1120, 700}));
}

void VerificationDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    hold_whole_minimum(*this); // with the texts it shows now
    keep_inside_screen(*this);
}

// Starts a zero or a capture and returns without waiting for it. The outcome shown here is that of
// the start, a refusal included; the result arrives later through averaging_ended.
void VerificationDialog::start_averaging(Averaging kind) {
    // Seconds become whole milliseconds, 2.5 s giving 2500. Rounding matters because truncation
    // would lose one whenever the product lands just below a whole number.
    const long long duration_ms = std::llround(capture_time_->value() * 1000.0);
    const RunOutcome outcome =
        kind == Averaging::zero
            ? session_.start_zero(duration_ms, static_cast<ZeroMode>(zero_mode_->currentData().toInt()))
            : session_.start_capture({load_->text().toStdString(), orientation_->currentData().toInt(),
                                      static_cast<ProbeEnd>(probe_end_->currentData().toInt())},
                                     duration_ms);
    show_outcome(outcome);
    show_state();
}

void VerificationDialog::averaging_ended(Averaging kind, const RunOutcome& outcome) {
    // The adjustment's captures are its dialog's to tell; here only the buttons wake again.
    if (kind != Averaging::zero && kind != Averaging::capture)
        return show_state();
    // A finished capture is the last row, so the table scrolls there. A zero or a refused capture
    // adds no row and leaves the plan as it was.
    if (kind == Averaging::capture && !outcome.refused) {
        table_->scrollTo(captures_->index(captures_->rowCount() - 1, 0));
        show_plan();
    }
    show_outcome(outcome);
    show_state();
}

// An empty result brings no message, and the previous one stays in place; the buttons are
// refreshed either way.
void VerificationDialog::clear_zero() {
    if (const std::optional<RunOutcome> outcome = session_.clear_zero())
        show_outcome(*outcome);
    show_state();
}

void VerificationDialog::delete_capture() {
    const QModelIndexList selected = table_->selectionModel()->selectedRows();
    if (selected.isEmpty())
        return;
    // The table row is used directly as the capture's index, so the model has to show the captures
    // in the run's own order. Sorting or filtering the table would delete the wrong one.
    const std::optional<RunOutcome> outcome =
        session_.delete_capture(static_cast<std::size_t>(selected.front().row()));
    // With an empty result the message, plan and buttons stay as they are.
    if (!outcome)
        return;
    show_plan();
    show_outcome(*outcome);
    show_state();
}

// Builds the report in memory, writes its three files, then hands them to the history if there is
// one. A failure in the history leaves the written files where they are.
void VerificationDialog::save_report() {
    // show_state disables the button while averaging runs; this check holds the same rule for a
    // call that comes another way.
    if (session_.run().averaging() != Averaging::none)
        return refuse(QStringLiteral("Wait until the averaging under way has ended."));
    // Taken once, so that the time in the report and the stamp in the file names are the same
    // instant.
    const QDateTime now = QDateTime::currentDateTime();
    RunReport report;
    // Building the report can throw. No file has been written by then, so the reason on the
    // message line is all that is needed.
    try {
        report = session_.run().report(local_time_iso(now).toStdString(), facts_);
    } catch (const std::exception& e) {
        return refuse(QStringLiteral("Report refused: %1").arg(text_of(e.what())));
    }
    // The main window as it is now, the picture the report ends with.
    const QImage picture = parentWidget() != nullptr ? parentWidget()->grab().toImage() : QImage();
    // The leading :: picks the free function; without it the name would mean this method, which
    // takes no arguments.
    const SavedReport saved = ::save_report(
        session_.directory(), now.toString(QStringLiteral("yyyyMMdd_HHmmss")).toStdString(), report, picture);
    if (saved.ok) {
        tell(QStringLiteral("Report saved."));
        const QString files = QStringLiteral("Report saved:\n%1\n%2\n%3")
                                  .arg(shown_path(saved.pdf), shown_path(saved.csv), shown_path(saved.xlsx));
        if (history_ == nullptr) {
            show_message(this, QMessageBox::Information, QStringLiteral("Saved"), files);
            return;
        }
        std::vector<RunFile> run_files{{saved.pdf, "pdf"}, {saved.csv, "csv"}, {saved.xlsx, "xlsx"}};
        // The record joins the three files only if the run has one on disk. The error_code form of
        // exists does not throw, and a path that cannot be checked counts as absent, so the report
        // files still go in.
        const std::filesystem::path record = session_.run().record().path();
        std::error_code error;
        if (!record.empty() && std::filesystem::exists(record, error))
            run_files.push_back({record, "record"});
        RunHistory::Kept kept = history_->keep(summary_of(report), run_files);
        // Goes round until the history has taken the files or the operator closes the box. Another
        // try calls retry(), not keep() again with the same files.
        while (!kept.ok) {
            QMessageBox box(
                QMessageBox::Warning, QStringLiteral("Saved, not in the history"),
                files + QStringLiteral("\n\nThe history did not take them:\n%1\n\nThey stay where they "
                                       "are; the next save or Retry adds what is missing.")
                            .arg(text_of(kept.failure)),
                QMessageBox::Retry | QMessageBox::Close, this);
            // As plain text, a path or error message containing < or & is shown literally and not
            // read as markup.
            box.setTextFormat(Qt::PlainText);
            if (box.exec() != QMessageBox::Retry)
                return;
            kept = history_->retry();
        }
        show_message(this, QMessageBox::Information, QStringLiteral("Saved"),
                     files + QStringLiteral("\n\nThe history keeps them in:\n%1")
                                 .arg(QDir::toNativeSeparators(text_of(path_text(kept.folder)))));
    } else {
        show_message(this, QMessageBox::Warning, QStringLiteral("Error"),
                     QStringLiteral("Could not write the report:\n%1\n\nThe run and its record are kept.")
                         .arg(shown_path(saved.failed)));
    }
}

// The file dialog opens in the session's directory, or in the current one when the session names
// none. Cancelling it leaves the run untouched.
void VerificationDialog::open_run() {
    const QString directory =
        session_.directory().empty() ? QDir::currentPath() : text_of(path_text(session_.directory()));
    RecordFileDialog files(this, directory);
    if (files.exec() != QDialog::Accepted || files.chosen().isEmpty())
        return;
    // Qt names files with forward slashes; the messages name them as the system does.
    open_record(std::filesystem::path(QDir::toNativeSeparators(files.chosen()).toStdU16String()),
                std::nullopt);
}

void VerificationDialog::open_record_read_only(const QString& path) {
    const std::filesystem::path record(QDir::toNativeSeparators(path).toStdU16String());
    // Passing a reason is what makes the run read only; open_run passes none. The reason starts
    // with the bare file name, without its folder.
    open_record(record, path_text(record.filename()) +
                            " is kept in the history, whose files are never changed; it can be read, not "
                            "continued.");
}

// Reopens the run first and fills the controls from it afterwards. If the session refuses, the
// fields, choices and plan keep what they showed, and only the message and buttons change.
void VerificationDialog::open_record(const std::filesystem::path& path,
                                     const std::optional<std::string>& read_only_reason) {
    const RunOutcome outcome = session_.reopen(path, facts_.program_version, read_only_reason);
    if (!outcome.refused) {
        // Unblocked, setting the machine's text would at once send the new machine together with
        // the four old texts as the subject, over the one just read from the record. The blockers
        // release at the end of this block.
        const QSignalBlocker blockers[] = {QSignalBlocker(machine_),         QSignalBlocker(specimen_),
                                           QSignalBlocker(operator_),        QSignalBlocker(probe_serial_),
                                           QSignalBlocker(calibration_due_), QSignalBlocker(zero_mode_)};
        const RunSubject& s = session_.run().subject();
        machine_->setText(text_of(s.machine));
        specimen_->setText(text_of(s.specimen));
        operator_->setText(text_of(s.operator_name));
        probe_serial_->setText(text_of(s.probe_serial));
        calibration_due_->setText(text_of(s.probe_calibration_due));
        // A run without a zero leaves the box at the operator's last choice.
        if (const std::optional<Zero>& zero = session_.run().zero())
            zero_mode_->setCurrentIndex(zero_mode_->findData(static_cast<int>(zero->mode)));
        show_choices();
        show_plan();
        if (session_.run().read_only())
            setWindowTitle(QStringLiteral("Verification run (read only)"));
    }
    // A read-only run stays marked in red: nothing of it can be changed.
    if (outcome.refused || session_.run().read_only())
        refuse(text_of(outcome.message));
    else
        tell(text_of(outcome.message));
    // show_outcome is not used above because it goes by refusal alone and would show a read-only
    // run's message in the ordinary colour; its warning is still needed.
    warn_if_unrecorded(outcome);
    show_state();
}

// Stores a pointer to the history, which must therefore live as long as reports can be saved here.
// The completer is made on the first call and reused after that.
void VerificationDialog::keep_history(RunHistory& history) {
    history_ = &history;
    if (machines_ == nullptr) {
        machines_ = new QCompleter(new QStringListModel(this), this);
        machines_->setCaseSensitivity(Qt::CaseInsensitive);
        // Matches anywhere in the name and regardless of case, so typing "12" offers "Frame 12" as
        // well.
        machines_->setFilterMode(Qt::MatchContains);
        machine_->setCompleter(machines_);
    }
    // The lambda holds the model's pointer by value, so it can serve both the call below and the
    // signal after this method has returned. With the dialog as context, Qt drops the connection
    // when the dialog is destroyed.
    const auto offer = [model = static_cast<QStringListModel*>(machines_->model())](
                           const QStringList& names) { model->setStringList(names); };
    offer(history.machine_names());
    connect(&history, &RunHistory::machine_names_changed, this, offer);
}

// Offers the chosen plan to the run, then shows the plan the run really has: after a refusal the
// box jumps back. A success writes no message, so the last one stays. The matrix is rebuilt
// because its rows and columns depend on the plan.
void VerificationDialog::choose_plan() {
    const std::optional<RunOutcome> outcome =
        session_.set_plan(static_cast<RunPlan>(plan_->currentData().toInt()));
    if (outcome && outcome->refused) // a read-only run's
        refuse(text_of(outcome->message));
    else if (outcome)
        warn_if_unrecorded(*outcome);
    show_choices();
    show_plan();
}

void VerificationDialog::choose_criterion() {
    // An empty box has index -1, which would turn into a huge number as size_t; it is passed as 0
    // instead.
    const std::optional<RunOutcome> outcome =
        session_.set_criterion(static_cast<std::size_t>(std::max(0, criterion_->currentIndex())));
    if (outcome && outcome->refused)
        refuse(text_of(outcome->message));
    else if (outcome)
        warn_if_unrecorded(*outcome);
    // The plan's matrix is built from the plan and the captures alone, so a new criterion leaves
    // it as it is.
    show_choices();
}

void VerificationDialog::show_choices() {
    // Without the blockers, setting an index would call choose_plan or choose_criterion and send
    // the run's own choice back to it as if the operator had made it.
    const QSignalBlocker plan_blocker(plan_);
    const QSignalBlocker criterion_blocker(criterion_);
    plan_->setCurrentIndex(plan_->findData(static_cast<int>(session_.run().plan())));
    criterion_->setCurrentIndex(static_cast<int>(session_.run().criterion()));
}

void VerificationDialog::show_outcome(const RunOutcome& outcome) {
    if (outcome.refused)
        refuse(text_of(outcome.message));
    else
        tell(text_of(outcome.message));
    // Called whether refused or not, since the record's failure is a flag of its own.
    warn_if_unrecorded(outcome);
}

void VerificationDialog::warn_if_unrecorded(const RunOutcome& outcome) {
    if (outcome.record_failed)
        show_message(
            this, QMessageBox::Warning, QStringLiteral("Record not written"),
            QStringLiteral("Could not write the run record:\n%1\n\nThe captures stay in this dialog; the "
                           "next zero or capture tries again.")
                .arg(shown_path(session_.run().record().path())));
}

// Rebuilds the table from nothing out of the run's plan and captures, so it has to be called after
// either changes.
void VerificationDialog::show_plan() {
    const std::vector<Capture>& captures = session_.run().captures();
    const PlanMatrix plan = plan_matrix(session_.run().plan(), captures);
    plan_status_->setText(plan.complete ? QStringLiteral("Plan complete.")
                                        : QStringLiteral("Plan incomplete: %1.").arg(text_of(plan.missing)));
    // clear() deletes the old items and header texts but keeps the table's size. The new counts
    // must be set before the labels and items, as these go into rows and columns that already
    // exist.
    plan_table_->clear();
    plan_table_->setRowCount(static_cast<int>(plan.rows.size()));
    plan_table_->setColumnCount(static_cast<int>(plan.positions.size()));
    QStringList positions;
    for (const Position& position : plan.positions)
        positions << text_of(position_name(position));
    plan_table_->setHorizontalHeaderLabels(positions);
    QStringList loads;
    for (int row = 0; row < static_cast<int>(plan.rows.size()); ++row) {
        const PlanRow& load = plan.rows[static_cast<std::size_t>(row)];
        loads << text_of(load.load);
        for (int column = 0; column < static_cast<int>(load.cells.size()); ++column) {
            const PlanCell& cell = load.cells[static_cast<std::size_t>(column)];
            // The table takes ownership of the item and deletes it at the next clear().
            plan_table_->setItem(row, column, new QTableWidgetItem(text_of(plan_cell_text(cell))));
        }
    }
    plan_table_->setVerticalHeaderLabels(loads);
}

void VerificationDialog::refuse(const QString& message) {
    message_->setStyleSheet(QStringLiteral("color: #b00000;"));
    message_->setText(message);
}

void VerificationDialog::tell(const QString& message) {
    // An empty style sheet takes back the red that refuse() set and returns the label to its
    // normal colour.
    message_->setStyleSheet({});
    message_->setText(message);
}

// Sets the button texts, their enabled state and the zero's status from the run and the selection,
// with no memory of earlier calls. It can be called at any time, and has to be after anything that
// changes one of these.
void VerificationDialog::show_state() {
    const Averaging averaging = session_.run().averaging();
    const bool idle = averaging == Averaging::none;
    // The session supplies both the clock and the run, so the two agree; 1234 ms left reads as
    // "1.2 s".
    const double remaining_s = static_cast<double>(session_.run().remaining_ms(session_.now())) / 1000.0;
    const QString countdown = QString::number(remaining_s, 'f', 1);
    zero_button_->setText(averaging == Averaging::zero ? QStringLiteral("Zeroing\u2026 %1 s").arg(countdown)
                                                       : QStringLiteral("&Zero"));
    capture_button_->setText(averaging == Averaging::capture
                                 ? QStringLiteral("Capturing\u2026 %1 s").arg(countdown)
                                 : QStringLiteral("&Capture"));
    zero_button_->setEnabled(idle);
    capture_button_->setEnabled(idle);
    clear_zero_button_->setEnabled(idle && session_.run().zero().has_value());
    // Goes by the selection alone, so a capture can be deleted while another is being averaged.
    delete_button_->setEnabled(table_->selectionModel()->hasSelection());
    report_button_->setEnabled(idle);
    open_button_->setEnabled(idle && session_.run().captures().empty());

    // The condition tests whether a zero exists, not its value. The time's T becomes a space for
    // reading, 09:15:00 then standing apart from the day.
    if (const std::optional<Zero>& zero = session_.run().zero())
        status_->setText(QStringLiteral("Zero in force since %1, from %2 frames.")
                             .arg(text_of(zero->taken_at).replace(u'T', u' '))
                             .arg(zero->frames));
    else
        status_->setText(QStringLiteral("No zero in force: the values are the amplifier's own."));
}
