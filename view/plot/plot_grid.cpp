/*
 * Lines plots up in a row on the default background, read once at construction: a later
 * set_defaults() leaves this grid's colour unchanged.
 */
#include "plot_grid.h"

#include "plot_defaults.h"

namespace plot {

PlotGrid::PlotGrid(QWidget* parent) : QWidget(parent), row_(new QHBoxLayout(this)) {
    row_->setContentsMargins(0, 0, 0, 0);
    row_->setSpacing(4);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, defaults().background);
    setPalette(pal);
}

PlotArea* PlotGrid::add_plot(const QString& title) {
    auto* area = new PlotArea(title, this);
    row_->addWidget(area, 1);
    // In insertion order, so plot_at(0) is the first added; the Qt parent deletes them.
    plots_.push_back(area);
    return area;
}

} // namespace plot
