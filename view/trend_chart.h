#pragma once
// A machine's trend, drawn with QPainter: the worst machine bending of each run (percent, with its
// expanded uncertainty as a bar) against the date, one colour per plane, and the criterion's limit as
// a dashed line. Shows what it is given (history_overview.h's Trend); computes nothing.

#include "history_overview.h"

#include <QWidget>

class TrendChart : public QWidget {
    Q_OBJECT

public:
    explicit TrendChart(QWidget* parent = nullptr);

    void set_trend(Trend trend, QString machine);
    [[nodiscard]] const Trend& trend() const { return trend_; }

    [[nodiscard]] QSize sizeHint() const override { return {520, 260}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Trend trend_;
    QString machine_;
};
