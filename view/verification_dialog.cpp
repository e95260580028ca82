#include "verification_dialog.h"

#include "angle_units.h"
#include "figure_forms.h"
#include "message_box.h"
#include "path_text.h"
#include "report_files.h"

#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <cmath>

namespace {
constexpr int COUNTDOWN_MS = 100;
constexpr std::array<int, 4> ORIENTATIONS_DEG{0, 90, 180, 270};

QString local_time_iso(const QDateTime& when) {
    return when.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
}

QString text_of(const std::string& utf8) {
    return QString::fromStdString(utf8);
}

// A file's path as the operator finds it: absolute, with the platform's separators.
QString shown_path(const std::filesystem::path& path) {
    return QDir::toNativeSeparators(QDir::current().absoluteFilePath(text_of(path_text(path))));
}

QString strain_text(double value) {
    return text_of(strain_figure(value));
}

// One cell per figure, as the text boxes show them.
QStringList plane_cells(const PlaneFigures& plane) {
    const BendingResult& r = plane.result;
    return {strain_text(r.eps_ax), strain_text(r.eps_b_mag),
            text_of(angle_figure(degrees_from_radians(r.phi))), text_of(percent_figure(r.percent_bending)),
            text_of(plane.class_name)};
}

// Each channel's zeroed mean and its standard deviation, the reading's steadiness.
QString steadiness_text(const Capture& capture) {
    QStringList lines;
    for (const auto& [channel, average] : capture.channels)
        lines << QStringLiteral("channel %1: %2 \u00B1 %3")
                     .arg(channel)
                     .arg(strain_text(average.mean), strain_text(average.std_dev));
    return lines.join(u'\n');
}
} // namespace

VerificationDialog::VerificationDialog(const Settings& settings, QWidget* parent,
                                       std::filesystem::path record_directory)
    : QDialog(parent), directory_(std::move(record_directory)), run_(settings, directory_) {
    clock_.start();
    setWindowTitle(QStringLiteral("Verification run"));
    setModal(false);

    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    machine_ = new QLineEdit;
    specimen_ = new QLineEdit;
    operator_ = new QLineEdit;
    load_ = new QLineEdit;
    load_->setPlaceholderText(QStringLiteral("e.g. 10 kN"));
    orientation_ = new QComboBox;
    for (const int degrees : ORIENTATIONS_DEG)
        orientation_->addItem(QStringLiteral("%1\u00B0").arg(degrees), degrees);
    capture_time_ = new QDoubleSpinBox;
    capture_time_->setDecimals(1);
    capture_time_->setRange(0.2, 60.0);
    capture_time_->setSingleStep(0.5);
    capture_time_->setValue(2.0);
    capture_time_->setSuffix(QStringLiteral(" s"));
    form->addRow(QStringLiteral("&Machine"), machine_);
    form->addRow(QStringLiteral("&Specimen"), specimen_);
    form->addRow(QStringLiteral("O&perator"), operator_);
    form->addRow(QStringLiteral("&Load"), load_);
    form->addRow(QStringLiteral("&Orientation"), orientation_);
    form->addRow(QStringLiteral("Capture &time"), capture_time_);
    layout->addLayout(form);

    auto* buttons = new QHBoxLayout;
    zero_button_ = new QPushButton(QStringLiteral("&Zero"));
    clear_zero_button_ = new QPushButton(QStringLiteral("Clear zero"));
    capture_button_ = new QPushButton(QStringLiteral("&Capture"));
    delete_button_ = new QPushButton(QStringLiteral("&Delete capture"));
    report_button_ = new QPushButton(QStringLiteral("Save &report"));
    for (QPushButton* button :
         {zero_button_, clear_zero_button_, capture_button_, delete_button_, report_button_}) {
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

    table_ = new QTableWidget(0, 15);
    table_->setHorizontalHeaderLabels(
        {QStringLiteral("#"), QStringLiteral("Time"), QStringLiteral("Load"), QStringLiteral("Orientation"),
         QStringLiteral("Frames"), QStringLiteral("A axial"), QStringLiteral("A bending"),
         QStringLiteral("A phi [\u00B0]"), QStringLiteral("A %bending"), QStringLiteral("A class"),
         QStringLiteral("B axial"), QStringLiteral("B bending"), QStringLiteral("B phi [\u00B0]"),
         QStringLiteral("B %bending"), QStringLiteral("B class")});
    table_->verticalHeader()->setVisible(false);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    layout->addWidget(table_, 1);

    countdown_ = new QTimer(this);
    countdown_->setInterval(COUNTDOWN_MS);
    connect(countdown_, &QTimer::timeout, this, &VerificationDialog::count_down);
    connect(zero_button_, &QPushButton::clicked, this, [this] { start_averaging(Averaging::zero); });
    connect(capture_button_, &QPushButton::clicked, this, [this] { start_averaging(Averaging::capture); });
    connect(clear_zero_button_, &QPushButton::clicked, this, &VerificationDialog::clear_zero);
    connect(delete_button_, &QPushButton::clicked, this, &VerificationDialog::delete_capture);
    connect(report_button_, &QPushButton::clicked, this, &VerificationDialog::save_report);
    connect(table_, &QTableWidget::itemSelectionChanged, this, &VerificationDialog::show_state);
    const auto subject_changed = [this] {
        run_.set_subject({machine_->text().toStdString(), specimen_->text().toStdString(),
                          operator_->text().toStdString()});
    };
    for (QLineEdit* field : {machine_, specimen_, operator_})
        connect(field, &QLineEdit::textChanged, this, subject_changed);

    resize(1080, 460);
    show_state();
}

RunClock VerificationDialog::now() const {
    return {clock_.elapsed(), local_time_iso(QDateTime::currentDateTime()).toStdString()};
}

void VerificationDialog::frame_read(const ChannelMap& raw) {
    run_.frame_read(raw);
}

void VerificationDialog::display_stopped(const QString& reason) {
    const std::optional<RunOutcome> outcome = run_.display_stopped(reason.toStdString());
    if (!outcome)
        return show_state();
    countdown_->stop();
    show_outcome(*outcome);
    show_state();
}

void VerificationDialog::start_averaging(Averaging kind) {
    const long long duration_ms = std::llround(capture_time_->value() * 1000.0);
    const RunOutcome outcome =
        kind == Averaging::zero
            ? run_.start_zero(now(), duration_ms)
            : run_.start_capture({load_->text().toStdString(), orientation_->currentData().toInt()}, now(),
                                 duration_ms);
    show_outcome(outcome);
    if (!outcome.refused)
        countdown_->start();
    show_state();
}

void VerificationDialog::count_down() {
    const std::size_t captures_before = run_.captures().size();
    if (const std::optional<RunOutcome> outcome = run_.finish_if_due(now())) {
        countdown_->stop();
        if (run_.captures().size() > captures_before)
            add_row(run_.captures().back());
        show_outcome(*outcome);
    }
    show_state();
}

void VerificationDialog::clear_zero() {
    if (const std::optional<RunOutcome> outcome = run_.clear_zero(now()))
        show_outcome(*outcome);
    show_state();
}

void VerificationDialog::delete_capture() {
    const int row = table_->currentRow();
    if (row < 0 || table_->selectedItems().isEmpty())
        return;
    const std::optional<RunOutcome> outcome = run_.delete_capture(static_cast<std::size_t>(row), now());
    if (!outcome)
        return;
    table_->removeRow(row);
    show_outcome(*outcome);
    show_state();
}

void VerificationDialog::save_report() {
    if (run_.averaging() != Averaging::none)
        return refuse(QStringLiteral("Wait until the averaging under way has ended."));
    const QDateTime now = QDateTime::currentDateTime();
    const RunReport report = run_.report(local_time_iso(now).toStdString(), facts_);
    // The main window as it is now, the picture the report ends with.
    const QImage picture = parentWidget() != nullptr ? parentWidget()->grab().toImage() : QImage();
    const SavedReport saved = ::save_report(
        directory_, now.toString(QStringLiteral("yyyyMMdd_HHmmss")).toStdString(), report, picture);
    if (saved.ok) {
        tell(QStringLiteral("Report saved."));
        show_message(this, QMessageBox::Information, QStringLiteral("Saved"),
                     QStringLiteral("Report saved:\n%1\n%2\n%3")
                         .arg(shown_path(saved.pdf), shown_path(saved.csv), shown_path(saved.xlsx)));
    } else {
        show_message(this, QMessageBox::Warning, QStringLiteral("Error"),
                     QStringLiteral("Could not write the report:\n%1\n\nThe run and its record are kept.")
                         .arg(shown_path(saved.failed)));
    }
}

void VerificationDialog::show_outcome(const RunOutcome& outcome) {
    if (outcome.refused)
        refuse(text_of(outcome.message));
    else
        tell(text_of(outcome.message));
    if (outcome.zero_changed)
        emit zero_changed(run_.zero() ? run_.zero()->offsets : ChannelMap{});
    if (outcome.record_failed)
        show_message(
            this, QMessageBox::Warning, QStringLiteral("Record not written"),
            QStringLiteral("Could not write the run record:\n%1\n\nThe captures stay in this dialog; the "
                           "next zero or capture tries again.")
                .arg(shown_path(run_.record().path())));
}

void VerificationDialog::add_row(const Capture& capture) {
    // The time of day only: the date is the run's, and the record has both.
    QStringList cells{
        QString::number(capture.number), text_of(capture.time).section(u'T', 1), text_of(capture.label.load),
        QStringLiteral("%1\u00B0").arg(capture.label.orientation_deg), QString::number(capture.frames)};
    cells << plane_cells(capture.a) << plane_cells(capture.b);
    const int row = table_->rowCount();
    table_->insertRow(row);
    const QString steadiness = steadiness_text(capture);
    for (int column = 0; column < cells.size(); ++column) {
        auto* item = new QTableWidgetItem(cells[column]);
        item->setToolTip(steadiness);
        table_->setItem(row, column, item);
    }
    table_->scrollToItem(table_->item(row, 0));
}

void VerificationDialog::refuse(const QString& message) {
    message_->setStyleSheet(QStringLiteral("color: #b00000;"));
    message_->setText(message);
}

void VerificationDialog::tell(const QString& message) {
    message_->setStyleSheet({});
    message_->setText(message);
}

void VerificationDialog::show_state() {
    const Averaging averaging = run_.averaging();
    const bool idle = averaging == Averaging::none;
    const double remaining_s = static_cast<double>(run_.remaining_ms(now())) / 1000.0;
    const QString countdown = QString::number(remaining_s, 'f', 1);
    zero_button_->setText(averaging == Averaging::zero ? QStringLiteral("Zeroing\u2026 %1 s").arg(countdown)
                                                       : QStringLiteral("&Zero"));
    capture_button_->setText(averaging == Averaging::capture
                                 ? QStringLiteral("Capturing\u2026 %1 s").arg(countdown)
                                 : QStringLiteral("&Capture"));
    zero_button_->setEnabled(idle);
    capture_button_->setEnabled(idle);
    clear_zero_button_->setEnabled(idle && run_.zero().has_value());
    delete_button_->setEnabled(!table_->selectedItems().isEmpty());
    report_button_->setEnabled(idle);

    if (const std::optional<Zero>& zero = run_.zero())
        status_->setText(QStringLiteral("Zero in force since %1, from %2 frames.")
                             .arg(text_of(zero->taken_at).replace(u'T', u' '))
                             .arg(zero->frames));
    else
        status_->setText(QStringLiteral("No zero in force: the values are the amplifier's own."));
}
