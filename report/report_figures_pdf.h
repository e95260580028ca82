#pragma once
// The report's two figures drawn as vectors with a painter (on the PDF writer): percent bending
// against the mean axial strain with error bars and the limit line, and the bending vectors on a polar
// plot with the limit circle. Where things land comes from figure_geometry.h.

#include "figure_geometry.h"

#include <QFont>
#include <QPainter>
#include <QRectF>
#include <QString>

#include <vector>

/// `x_title`: the axial strain's axis, with its unit.
void draw_bending_figure(QPainter& painter, const QRectF& area, const std::vector<FigureSeries>& series,
                         double limit_percent, const QFont& font, const QString& x_title);

void draw_polar_figure(QPainter& painter, const QRectF& area, const std::vector<FigureSeries>& series,
                       double limit_percent, const QFont& font);
