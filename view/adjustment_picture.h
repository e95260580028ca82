#pragma once
// The alignment adjustment's live picture: both planes' machine bending vectors and the C and S
// components as arrows from one centre, with a ring at 1 % of the axial strain, so that a lab
// engineer turning the screws sees at a glance which way each one moves and how far is left.

#include "adjustment_run.h"

#include <QWidget>

/// Paints only what it was last given; repaints are coalesced by Qt. GUI thread.
class AdjustmentPicture : public QWidget {
public:
    explicit AdjustmentPicture(QWidget* parent = nullptr);

    /// The machine's bending to show; nothing: no values (the arrows go, the ring stays).
    void show_bending(const std::optional<MachineBendingView>& bending);

    /// The radius in strain units that the picture's half width stands for.
    [[nodiscard]] double scale() const { return scale_; }

    [[nodiscard]] QSize sizeHint() const override { return {260, 260}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<MachineBendingView> bending_;
    double scale_ = 1.0;
};
