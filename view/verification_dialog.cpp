#include "verification_dialog.h"

#include "message_box.h"
#include "number_format.h"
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
#include <numbers>

namespace {
constexpr int COUNTDOWN_MS = 100;
constexpr std::array<int, 4> ORIENTATIONS_DEG{0, 90, 180, 270};

QString local_time_iso(const QDateTime& when) {
    return when.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
}

// A file's path as the operator finds it: absolute, with the platform's separators.
QString shown_path(const std::filesystem::path& path) {
    return QDir::toNativeSeparators(
        QDir::current().absoluteFilePath(QString::fromStdU16String(path.u16string())));
}

QString text_of(const std::string& utf8) {
    return QString::fromStdString(utf8);
}

QString strain_text(double value) {
    return text_of(format_g6(value));
}

// One cell per figure, as the text boxes show them.
QStringList plane_cells(const PlaneFigures& plane) {
    const BendingResult& r = plane.result;
    return {strain_text(r.eps_ax), strain_text(r.eps_b_mag),
            text_of(format_fixed(r.phi * 180.0 / std::numbers::pi, 1)),
            text_of(format_fixed(r.percent_bending, 2)), text_of(plane.class_name)};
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
    : QDialog(parent), settings_(settings), directory_(std::move(record_directory)),
      record_(directory_, record_header(settings.CHANNELS)) {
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

    resize(1080, 460);
    show_state();
}

RunSubject VerificationDialog::subject() const {
    return {machine_->text().toStdString(), specimen_->text().toStdString(), operator_->text().toStdString()};
}

void VerificationDialog::frame_read(const ChannelMap& raw) {
    if (averaging_ == Averaging::zero)
        add_frame(averager_, raw);
    else if (averaging_ == Averaging::capture)
        add_frame(averager_, minus_zero(raw, zero_ ? zero_->offsets : ChannelMap{}));
}

void VerificationDialog::display_stopped(const QString& reason) {
    stopped_reason_ = reason;
    if (averaging_ == Averaging::none) {
        show_state();
        return;
    }
    const bool zeroing = averaging_ == Averaging::zero;
    averaging_ = Averaging::none;
    countdown_->stop();
    refuse((zeroing ? QStringLiteral("Zero refused: the reading failed (%1). The previous state is kept.")
                    : QStringLiteral("Capture refused: the reading failed (%1)."))
               .arg(reason));
}

void VerificationDialog::start_averaging(Averaging kind) {
    // The buttons are disabled while averaging; a click that still gets here is refused.
    if (averaging_ != Averaging::none)
        return refuse(QStringLiteral("Wait until the averaging under way has ended."));
    if (stopped_reason_)
        return refuse(
            QStringLiteral("%1 refused: the display has stopped (%2). Restart the program to go on.")
                .arg(kind == Averaging::zero ? QStringLiteral("Zero") : QStringLiteral("Capture"),
                     *stopped_reason_));
    averager_ = {};
    averaging_ = kind;
    pending_label_ = {load_->text().toStdString(), orientation_->currentData().toInt()};
    duration_ms_ = std::llround(capture_time_->value() * 1000.0);
    elapsed_.start();
    countdown_->start();
    tell({});
    show_state();
}

void VerificationDialog::count_down() {
    if (elapsed_.elapsed() < duration_ms_) {
        show_state();
        return;
    }
    countdown_->stop();
    const Averaging finished = averaging_;
    averaging_ = Averaging::none;
    if (finished == Averaging::zero)
        finish_zero();
    else if (finished == Averaging::capture)
        finish_capture();
    show_state();
}

void VerificationDialog::finish_zero() {
    if (const auto refusal = zero_refusal(averager_))
        return refuse(QStringLiteral("Zero refused: %1 The previous state is kept.").arg(text_of(*refusal)));
    const QDateTime now = QDateTime::currentDateTime();
    zero_ = make_zero(averager_, local_time_iso(now).toStdString());
    emit zero_changed(zero_->offsets);
    tell(QStringLiteral("Zeroed from %1 frames.").arg(zero_->frames));
    record(
        zero_event(subject(), zero_->taken_at, zero_->frames, channel_averages(averager_), zero_->offsets));
}

void VerificationDialog::finish_capture() {
    if (averager_.frames == 0)
        return refuse(QStringLiteral("Capture refused: no complete frame arrived during the capture time."));
    Capture capture;
    try {
        capture = make_capture(averager_, zero_ ? zero_->offsets : ChannelMap{}, settings_);
    } catch (const std::exception& e) {
        return refuse(QStringLiteral("Capture refused: %1").arg(text_of(e.what())));
    }
    capture.number = next_number_++;
    capture.time = local_time_iso(QDateTime::currentDateTime()).toStdString();
    capture.label = pending_label_;
    captures_.push_back(capture);
    add_row(capture);
    tell(QStringLiteral("Capture %1 taken from %2 frames.").arg(capture.number).arg(capture.frames));
    record(capture_event(subject(), capture));
}

void VerificationDialog::clear_zero() {
    if (!zero_ || averaging_ != Averaging::none)
        return;
    zero_.reset();
    emit zero_changed({});
    tell(QStringLiteral("Zero cleared: the amplifier's own values are shown."));
    record(clear_zero_event(subject(), local_time_iso(QDateTime::currentDateTime()).toStdString()));
    show_state();
}

void VerificationDialog::delete_capture() {
    const int row = table_->currentRow();
    if (row < 0 || row >= static_cast<int>(captures_.size()) || table_->selectedItems().isEmpty())
        return;
    const Capture deleted = captures_[static_cast<std::size_t>(row)];
    captures_.erase(captures_.begin() + row);
    table_->removeRow(row);
    tell(QStringLiteral("Capture %1 deleted; the record keeps it and says so.").arg(deleted.number));
    record(delete_event(subject(), local_time_iso(QDateTime::currentDateTime()).toStdString(), deleted));
    show_state();
}

void VerificationDialog::save_report() {
    if (averaging_ != Averaging::none)
        return refuse(QStringLiteral("Wait until the averaging under way has ended."));
    const QDateTime now = QDateTime::currentDateTime();
    RunReport report;
    try {
        report =
            make_report(local_time_iso(now).toStdString(), facts_, subject(), zero_, captures_, settings_);
    } catch (const std::exception& e) {
        return refuse(QStringLiteral("Report refused: %1").arg(text_of(e.what())));
    }
    // The main window as it is now, the picture the report ends with.
    const QImage picture = parentWidget() != nullptr ? parentWidget()->grab().toImage() : QImage();
    const SavedReport saved = ::save_report(
        directory_, now.toString(QStringLiteral("yyyyMMdd_HHmmss")).toStdString(), report, picture);
    if (saved.ok) {
        tell(QStringLiteral("Report saved."));
        show_message(
            this, QMessageBox::Information, QStringLiteral("Saved"),
            QStringLiteral("Report saved:\n%1\n%2").arg(shown_path(saved.pdf), shown_path(saved.csv)));
    } else {
        show_message(this, QMessageBox::Warning, QStringLiteral("Error"),
                     QStringLiteral("Could not write the report:\n%1\n\nThe run and its record are kept.")
                         .arg(shown_path(saved.failed)));
    }
}

void VerificationDialog::record(const RecordEvent& event) {
    const std::string stamp =
        QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss")).toStdString();
    if (record_.append(record_line(event, settings_.CHANNELS), stamp))
        return;
    show_message(
        this, QMessageBox::Warning, QStringLiteral("Record not written"),
        QStringLiteral("Could not write the run record:\n%1\n\nThe captures stay in this dialog; the "
                       "next zero or capture tries again.")
            .arg(shown_path(record_.path())));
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
    const bool idle = averaging_ == Averaging::none;
    const double remaining_s = std::max<qint64>(0, duration_ms_ - elapsed_.elapsed()) / 1000.0;
    const QString countdown = QString::number(remaining_s, 'f', 1);
    zero_button_->setText(averaging_ == Averaging::zero ? QStringLiteral("Zeroing\u2026 %1 s").arg(countdown)
                                                        : QStringLiteral("&Zero"));
    capture_button_->setText(averaging_ == Averaging::capture
                                 ? QStringLiteral("Capturing\u2026 %1 s").arg(countdown)
                                 : QStringLiteral("&Capture"));
    zero_button_->setEnabled(idle);
    capture_button_->setEnabled(idle);
    clear_zero_button_->setEnabled(idle && zero_.has_value());
    delete_button_->setEnabled(!table_->selectedItems().isEmpty());
    report_button_->setEnabled(idle);

    if (zero_)
        status_->setText(QStringLiteral("Zero in force since %1, from %2 frames.")
                             .arg(text_of(zero_->taken_at).replace(u'T', u' '))
                             .arg(zero_->frames));
    else
        status_->setText(QStringLiteral("No zero in force: the values are the amplifier's own."));
}
