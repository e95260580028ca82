#pragma once
// The one way tests and benchmarks reach into BendingView: its state and its internal steps, under
// their own names. BendingView declares this class its friend; nothing else is exposed.

#include "bending_view.h"

/// Refers to the fields of one window (they can be read and set) and forwards its internal
/// methods. Lives no longer than the window. GUI thread.
class BendingViewProbe {
public:
    explicit BendingViewProbe(BendingView& v)
        : view(v), auto_scale(v.auto_scale), r_fixed(v.r_fixed), refresh_ms(v.refresh_ms),
          mult_frames(v.mult_frames), _last_vals(v._last_vals), _last_vecA(v._last_vecA),
          _last_vecB(v._last_vecB), infoA(v.infoA), infoB(v.infoB), btn_save(v.btn_save),
          btn_settings(v.btn_settings), btn_verification(v.btn_verification),
          btn_adjustment(v.btn_adjustment), groupA(v.groupA), groupB(v.groupB), verification(v.verification),
          adjustment(v.adjustment), run_session_(v.run_session_), zero_(v.zero_), glw(v.glw), axA(v.axA),
          axB(v.axB), pointA(v.pointA), pointB(v.pointB), circleA(v.circleA), circleB(v.circleB),
          rmin(v.rmin), rA(v.rA), rB(v.rB), timer(v.timer) {}

    BendingView& view;
    bool& auto_scale;
    double& r_fixed;
    int& refresh_ms;
    int& mult_frames;
    ChannelValues& _last_vals;
    std::pair<double, double>& _last_vecA;
    std::pair<double, double>& _last_vecB;
    InfoLabel*& infoA;
    InfoLabel*& infoB;
    QPushButton*& btn_save;
    QPushButton*& btn_settings;
    QPushButton*& btn_verification;
    QPushButton*& btn_adjustment;
    QGroupBox*& groupA;
    QGroupBox*& groupB;
    VerificationDialog*& verification;
    AdjustmentDialog*& adjustment;
    RunSession*& run_session_;
    ChannelValues& zero_;
    plot::PlotGrid*& glw;
    plot::PlotArea*& axA;
    plot::PlotArea*& axB;
    plot::ScatterItem*& pointA;
    plot::ScatterItem*& pointB;
    QGraphicsEllipseItem*& circleA;
    QGraphicsEllipseItem*& circleB;
    double& rmin;
    double& rA;
    double& rB;
    QTimer*& timer;

    void update_view() { view.update_view(); }
    [[nodiscard]] ChannelValues _read_values() { return view._read_values(); }
    [[nodiscard]] std::pair<BendingResult, BendingResult> _compute_sections(const ChannelValues& vals) const {
        return view._compute_sections(vals);
    }
    void _update_view_limits() { view._update_view_limits(); }
    void _save_png() { view._save_png(); }
    void _open_view_settings_dialog() { view._open_view_settings_dialog(); }
    void _open_verification_dialog() { view._open_verification_dialog(); }
    void _open_adjustment_dialog() { view._open_adjustment_dialog(); }
    [[nodiscard]] bool live_fed() const { return static_cast<bool>(view.live_listener_); }
    void apply_view_settings(bool auto_scale_on, double fixed_radius, int refresh_period_ms) {
        view.apply_view_settings(auto_scale_on, fixed_radius, refresh_period_ms);
    }
};
