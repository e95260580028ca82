#pragma once
// The one way tests reach into VerificationDialog: its controls and its run, under their own names.
// VerificationDialog declares this class its friend.

#include "verification_dialog.h"

#include <QAbstractItemModel>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>

/// Refers to the controls and the run of one dialog. Lives no longer than the dialog. GUI thread.
class VerificationDialogProbe {
public:
    explicit VerificationDialogProbe(VerificationDialog& d)
        : dialog(d), machine(d.machine_), specimen(d.specimen_), operator_name(d.operator_),
          probe_serial(d.probe_serial_), calibration_due(d.calibration_due_), plan(d.plan_),
          criterion(d.criterion_), probe_end(d.probe_end_), zero_mode(d.zero_mode_), load(d.load_),
          orientation(d.orientation_), capture_time(d.capture_time_), zero_button(d.zero_button_),
          clear_zero_button(d.clear_zero_button_), capture_button(d.capture_button_),
          delete_button(d.delete_button_), report_button(d.report_button_), open_button(d.open_button_),
          status(d.status_), message(d.message_), plan_status(d.plan_status_), plan_table(d.plan_table_),
          table(d.table_), run(d.session_.run()) {}

    VerificationDialog& dialog;
    QLineEdit* machine;
    QLineEdit* specimen;
    QLineEdit* operator_name;
    QLineEdit* probe_serial;
    QLineEdit* calibration_due;
    QComboBox* plan;
    QComboBox* criterion;
    QComboBox* probe_end;
    QComboBox* zero_mode;
    QLineEdit* load;
    QComboBox* orientation;
    QDoubleSpinBox* capture_time;
    QPushButton* zero_button;
    QPushButton* clear_zero_button;
    QPushButton* capture_button;
    QPushButton* delete_button;
    QPushButton* report_button;
    QPushButton* open_button;
    QLabel* status;
    QLabel* message;
    QLabel* plan_status;
    QTableWidget* plan_table;
    QTableView* table; ///< the captures, a view of the run's
    const VerificationRun& run;

    /// Whether a zero or capture is being averaged.
    [[nodiscard]] bool averaging() const { return run.averaging() != VerificationRun::Averaging::none; }

    /// The capture table as it shows: its rows and columns, a cell's text and tooltip, a column's heading.
    [[nodiscard]] int rows() const { return table->model()->rowCount(); }
    [[nodiscard]] int columns() const { return table->model()->columnCount(); }
    [[nodiscard]] QString cell(int row, int column) const { return shown(row, column, Qt::DisplayRole); }
    [[nodiscard]] QString tooltip(int row, int column) const { return shown(row, column, Qt::ToolTipRole); }
    [[nodiscard]] QString heading(int column) const {
        return table->model()->headerData(column, Qt::Horizontal).toString();
    }

private:
    [[nodiscard]] QString shown(int row, int column, int role) const {
        return table->model()->data(table->model()->index(row, column), role).toString();
    }
};
