#pragma once
// The verification run's captures as the dialog's table shows them: one row per capture in the run's
// order, each plane's figures and the standard uncertainty of its percent bending, each channel's mean
// and spread as the row's tooltip. A view of the run (run_session.h): it holds no copy of a capture,
// and follows the run's signals, so a capture taken or deleted is in the table when the dialog hears
// of it.

#include "run_session.h"
#include "uncertainty.h"

#include <QAbstractTableModel>

#include <map>
#include <vector>

/// Read only. GUI thread; lives no longer than the session.
class CaptureTableModel : public QAbstractTableModel {
    Q_OBJECT

public:
    /// "#", "Time", "Load", "Orientation", "Frames", then plane A's and B's axial strain, bending, phi,
    /// percent bending and class, then "A u(%bending)" and "B u(%bending)".
    static constexpr int COLUMNS = 17;

    explicit CaptureTableModel(const RunSession& session, QObject* parent = nullptr);

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] int columnCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    [[nodiscard]] QVariant headerData(int section, Qt::Orientation orientation,
                                      int role = Qt::DisplayRole) const override;

    /// Brings the rows in step with the run's captures: a deleted capture's row leaves, a new capture's
    /// row is added at the end, and every row's uncertainty is shown anew (repeated captures at a load
    /// and position add their spread to each other's).
    void follow_run();

private:
    /// The capture a row shows; none when the row is not the run's (the run changed and follow_run has
    /// not been called yet).
    [[nodiscard]] const Capture* capture_at(int row) const;

    const VerificationRun& run_;
    std::vector<int> numbers_; ///< the capture number of each row, in table order
    std::map<int, CaptureEstimate> estimates_;
};
