#pragma once
// A row of plot areas side by side, equally wide.

#include "plot_area.h"

#include <QHBoxLayout>
#include <QWidget>

#include <vector>

namespace plot {

class PlotGrid final : public QWidget {
public:
    explicit PlotGrid(QWidget* parent = nullptr);

    /// A new plot area with this title in the next column of the row; owned by the grid.
    PlotArea* add_plot(const QString& title);

    [[nodiscard]] int count() const { return static_cast<int>(plots_.size()); }
    [[nodiscard]] PlotArea* plot_at(int column) const { return plots_.at(static_cast<std::size_t>(column)); }

private:
    QHBoxLayout* row_;
    std::vector<PlotArea*> plots_;
};

} // namespace plot
