/*
 * Shows a run's captures as table rows by keeping the capture numbers in row order and looking the
 * figures up in the run whenever a cell is asked for. Both session signals lead to follow_run,
 * which brings the numbers in step, tells attached views through the begin/end calls and then
 * recalculates the uncertainties. Reads go through capture_at, which matches a row's number
 * against the run, so a row the run has moved past gives an empty cell instead of another
 * capture's figures. The uncertainties are the one set of figures held here, keyed by capture
 * number.
 */
#include "capture_table_model.h"

#include "angle_units.h"
#include "capture_positions.h"
#include "figure_forms.h"

#include <QStringList>

#include <algorithm>
#include <exception>

namespace {
// Five cells describe the capture and five each plane, so 5 + 5 + 5 = 15 is the first column not
// filled from the cell list in data(). A column added before it shifts this value, COLUMNS and the
// header texts together.
constexpr int U_A_COLUMN = 15; ///< then U_A_COLUMN + 1 for plane B

QString text_of(const std::string& utf8) {
    return QString::fromStdString(utf8);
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

// The order must match the cells built in data(), since both are looked up by the same column
// number.
const QStringList& headers() {
    static const QStringList texts{QStringLiteral("#"),
                                   QStringLiteral("Time"),
                                   QStringLiteral("Load"),
                                   QStringLiteral("Orientation"),
                                   QStringLiteral("Frames"),
                                   QStringLiteral("A axial"),
                                   QStringLiteral("A bending"),
                                   QStringLiteral("A phi [\u00B0]"),
                                   QStringLiteral("A %bending"),
                                   QStringLiteral("A class"),
                                   QStringLiteral("B axial"),
                                   QStringLiteral("B bending"),
                                   QStringLiteral("B phi [\u00B0]"),
                                   QStringLiteral("B %bending"),
                                   QStringLiteral("B class"),
                                   QStringLiteral("A u(%bending)"),
                                   QStringLiteral("B u(%bending)")};
    return texts;
}
} // namespace

CaptureTableModel::CaptureTableModel(const RunSession& session, QObject* parent)
    : QAbstractTableModel(parent), run_(session.run()) {
    // Connected before anyone else who learns of the run from the session can be, so the rows are the
    // run's by the time they hear of a capture.
    connect(&session, &RunSession::averaging_ended, this, &CaptureTableModel::follow_run);
    connect(&session, &RunSession::captures_changed, this, &CaptureTableModel::follow_run);
    // Takes in captures the run already holds, for which no signal will come.
    follow_run();
}

int CaptureTableModel::rowCount(const QModelIndex& parent) const {
    // Counts the rows announced to the views, not the run's captures, which may already differ
    // until follow_run has run. A valid parent has no children, as this is a flat table.
    return parent.isValid() ? 0 : static_cast<int>(numbers_.size());
}

int CaptureTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : COLUMNS;
}

const Capture* CaptureTableModel::capture_at(int row) const {
    const std::vector<Capture>& captures = run_.captures();
    // Both sizes are checked because the run can be shorter or longer than the table. With rows 1,
    // 2, 3 and capture 2 just deleted, row 0 still finds 1, row 1 meets 3 and gives none, and row
    // 2 is past the end.
    if (row < 0 || row >= static_cast<int>(numbers_.size()) || row >= static_cast<int>(captures.size()))
        return nullptr;
    const Capture& capture = captures[static_cast<std::size_t>(row)];
    return capture.number == numbers_[static_cast<std::size_t>(row)] ? &capture : nullptr;
}

QVariant CaptureTableModel::data(const QModelIndex& index, int role) const {
    const Capture* capture = index.isValid() ? capture_at(index.row()) : nullptr;
    if (capture == nullptr || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
        return {};
    if (role == Qt::ToolTipRole)
        return steadiness_text(*capture);
    const int column = index.column();
    if (column >= U_A_COLUMN) {
        const auto estimate = estimates_.find(capture->number);
        if (estimate == estimates_.end())
            return QString();
        const PlaneEstimate& plane = column == U_A_COLUMN ? estimate->second.a : estimate->second.b;
        return text_of(percent_figure(plane_uncertainty(plane).percent));
    }
    // The time of day only: the date is the run's, and the record has both.
    QStringList cells{QString::number(capture->number), text_of(capture->time).section(u'T', 1),
                      text_of(capture->label.load), text_of(position_name(position_of(capture->label))),
                      QString::number(capture->frames)};
    // Plane A lands in columns 5 to 9 and plane B in 10 to 14; value() gives an empty string for a
    // column outside the list.
    cells << plane_cells(capture->a) << plane_cells(capture->b);
    return cells.value(column);
}

QVariant CaptureTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    return headers().value(section);
}

void CaptureTableModel::follow_run() {
    const std::vector<Capture>& captures = run_.captures();
    const auto in_run = [&captures](int number) {
        return std::any_of(captures.begin(), captures.end(),
                           [number](const Capture& c) { return c.number == number; });
    };
    // A run only deletes captures and appends new ones: the rows left keep their order.
    for (int row = static_cast<int>(numbers_.size()) - 1; row >= 0; --row) {
        // Going from the last row up keeps the indexes still to be visited valid after an erase.
        // Rows 1, 2, 3, 4 against captures 1, 3, 5 lose row 3, then row 1, leaving 1, 3; the step
        // below appends 5.
        if (in_run(numbers_[static_cast<std::size_t>(row)]))
            continue;
        beginRemoveRows({}, row, row);
        numbers_.erase(numbers_.begin() + row);
        endRemoveRows();
    }
    if (captures.size() > numbers_.size()) {
        beginInsertRows({}, static_cast<int>(numbers_.size()), static_cast<int>(captures.size()) - 1);
        for (std::size_t i = numbers_.size(); i < captures.size(); ++i)
            numbers_.push_back(captures[i].number);
        endInsertRows();
    }
    // The four-iterator form also compares the lengths. A mismatch here means the run was
    // reordered or replaced in a way that removing and appending can't express, so the rows are
    // rebuilt under a model reset, at the cost of the views' selection.
    const bool in_step =
        std::equal(numbers_.begin(), numbers_.end(), captures.begin(), captures.end(),
                   [](int number, const Capture& capture) { return number == capture.number; });
    if (!in_step) {
        beginResetModel();
        numbers_.clear();
        for (const Capture& capture : captures)
            numbers_.push_back(capture.number);
        endResetModel();
    }

    try {
        // Done for the whole run, since one capture can change another's uncertainty. If this
        // throws, the assignment hasn't happened and the old map would remain, hence the clear
        // below.
        estimates_ = capture_estimates(captures, run_.settings());
    } catch (const std::exception&) {
        // A plane that can't be formed was refused with its capture; nothing to show then.
        estimates_.clear();
    }
    // Rows inserted above were announced before their estimates existed, so both uncertainty
    // columns are announced again for every row. An empty table has no last row to name.
    if (!numbers_.empty())
        emit dataChanged(index(0, U_A_COLUMN), index(rowCount() - 1, U_A_COLUMN + 1), {Qt::DisplayRole});
}
