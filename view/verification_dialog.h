#pragma once
// The verification run's dialog: zero at no load, captured readings at loads and probe orientations,
// and the run's record. Lives with the view; its arithmetic is verification/'s, its file run_record/'s.

#include "capture.h"
#include "channel_stats.h"
#include "record_lines.h"
#include "run_record_file.h"
#include "run_report.h"
#include "settings.h"
#include "zero.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QString>

#include <filesystem>
#include <optional>
#include <vector>

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTimer;

/// Non-modal, owned by the main window; closing it only hides it, so the run goes on. GUI thread.
/// The window hands it every frame it reads (frame_read) and tells it when the display stops; it
/// tells the window the zero to subtract (zero_changed).
class VerificationDialog : public QDialog {
    Q_OBJECT
    // Tests reach the controls and the run through this one class (tests/support/qt/).
    friend class VerificationDialogProbe;

public:
    /// `record_directory`: where the run's record goes; empty for the working directory.
    VerificationDialog(const Settings& settings, QWidget* parent,
                       std::filesystem::path record_directory = {});

    /// What the report states about the program and the amplifier.
    void describe_run(const RunFacts& facts) { facts_ = facts; }

    /// One complete frame as the amplifier delivered it, oldest first.
    void frame_read(const ChannelMap& raw);
    /// The display stopped for good (an error in its refresh); averaging can't go on.
    void display_stopped(const QString& reason);

Q_SIGNALS:
    /// The zero now in force, channel to offset; empty when cleared.
    void zero_changed(const ChannelMap& zero);

private:
    enum class Averaging { none, zero, capture };

    void start_averaging(Averaging kind);
    void count_down();
    void finish_zero();
    void finish_capture();
    void clear_zero();
    void delete_capture();
    void save_report();
    void refuse(const QString& message);
    void tell(const QString& message);
    void record(const RecordEvent& event);
    void add_row(const Capture& capture);
    void show_state();
    [[nodiscard]] RunSubject subject() const;

    Settings settings_;
    RunFacts facts_;
    std::filesystem::path directory_; ///< of the record and the report; empty: the working directory

    QLineEdit* machine_;
    QLineEdit* specimen_;
    QLineEdit* operator_;
    QLineEdit* load_;
    QComboBox* orientation_;
    QDoubleSpinBox* capture_time_; ///< seconds
    QPushButton* zero_button_;
    QPushButton* clear_zero_button_;
    QPushButton* capture_button_;
    QPushButton* delete_button_;
    QPushButton* report_button_;
    QLabel* status_;  ///< whether a zero is in force, since when, from how many frames
    QLabel* message_; ///< the outcome of the last action, or why it was refused
    QTableWidget* table_;
    QTimer* countdown_;

    Averaging averaging_ = Averaging::none;
    FrameAverager averager_;
    QElapsedTimer elapsed_;
    qint64 duration_ms_ = 0;
    CaptureLabel pending_label_; ///< the label of the capture under way, as set when it started
    std::optional<QString> stopped_reason_;

    std::optional<Zero> zero_;
    std::vector<Capture> captures_; ///< in table order
    int next_number_ = 1;
    RunRecordFile record_;
};
