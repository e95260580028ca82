#pragma once
// Live view: the program's window. Depends on the strain analysis, the settings struct, the amplifier
// library table and the plotting layer; everything it needs is handed in by its creator.

#include "axial_bending.h"
#include "channel_values.h"
#include "classify_alignment.h"
#include "frame_reading.h"
#include "gsv86_api.h"
#include "info_label.h"
#include "plot_area.h"
#include "plot_grid.h"
#include "plot_items.h"
#include "run_report.h"
#include "settings.h"

#include <QGraphicsEllipseItem>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <utility>
#include <vector>

class AdjustmentDialog;
class HistoryDialog;
class RunHistory;
class RunSession;
class VerificationDialog;

/// Both planes' bending vectors, each as a coloured point inside a reference circle, with a text box
/// per plane and the Save PNG / View settings / Verification buttons. Lives on the GUI thread; its refresh
/// timer reads the amplifier every `refresh_ms` and an error stops it for good.
class BendingView : public QWidget {
    Q_OBJECT
    // Tests and benchmarks read and drive the window's state and steps through this one class
    // (view/probe/bending_view_probe.h) and through nothing else.
    friend class BendingViewProbe;

public:
    /// `settings` and `api` are copied; the amplifier must already be transmitting on settings.COM_PORT.
    BendingView(const Settings& settings, const Gsv86Api& api, QWidget* parent = nullptr);

    /// What a verification report states about the program and the amplifier; set once at start-up.
    void describe_run(const RunFacts& facts);

protected:
    void closeEvent(QCloseEvent* event) override;

private Q_SLOTS:
    /// One refresh tick, run by `timer`. An error stops the timer and shows one "Error in update" box;
    /// nothing escapes.
    void update_view() noexcept;
    /// The buttons' actions.
    void _save_png();
    void _open_view_settings_dialog();
    /// Opens the verification run's dialog, or raises the one already open; it keeps its run when closed.
    void _open_verification_dialog();
    /// Opens the alignment adjustment's dialog, or raises the one already open.
    void _open_adjustment_dialog();
    /// Opens the alignment history's dialog, or raises the one already open.
    void _open_history_dialog();
    /// The zero that every value handed on is less of from now on; an empty map clears it.
    void _set_zero(const ChannelValues& zero);

private:
    /// The verification run the dialogs share, made at the first need; from then on it sees every frame.
    RunSession& _run_session();
    /// The alignment history the dialogs save into and read, made at the first need.
    RunHistory& _run_history();

    /// What OK in the view-settings dialog applies.
    void apply_view_settings(bool auto_scale, double r_fixed, int refresh_ms);

    // View settings, changeable through the dialog for the rest of the run.
    bool auto_scale;
    double r_fixed;  ///< strain units
    int refresh_ms;  ///< ms
    int mult_frames; ///< frames asked for per read

    ChannelValues _last_vals;             ///< values of the last read that delivered a frame
    std::pair<double, double> _last_vecA; ///< last finite bending vector of plane A (x, y)
    std::pair<double, double> _last_vecB; ///< last finite bending vector of plane B

    InfoLabel* infoA;
    InfoLabel* infoB;
    QPushButton* btn_save;
    QPushButton* btn_settings;
    QPushButton* btn_verification;
    QPushButton* btn_adjustment;
    QPushButton* btn_history;
    QGroupBox* groupA; ///< titled "Plane A", or "Plane A (zeroed)" while a zero is in force
    QGroupBox* groupB;
    VerificationDialog* verification = nullptr; ///< made at its first opening, owned by the window
    AdjustmentDialog* adjustment = nullptr;     ///< made at its first opening, owned by the window
    RunSession* run_session_ = nullptr;         ///< made at the first dialog on the run, owned by the window
    HistoryDialog* history = nullptr;           ///< made at its first opening, owned by the window
    RunHistory* run_history_ = nullptr;         ///< made at the first need, owned by the window
    plot::PlotGrid* glw;
    plot::PlotArea* axA;
    plot::PlotArea* axB;
    plot::ScatterItem* pointA;
    plot::ScatterItem* pointB;
    QGraphicsEllipseItem* circleA;
    QGraphicsEllipseItem* circleB;
    double rmin; ///< smallest circle radius ever shown, strain units
    double rA;   ///< current circle radius of plane A, strain units
    double rB;
    QTimer* timer; ///< refresh timer, owned by the window

    plot::PlotArea* _make_polar_plot(const QString& title);
    QGraphicsEllipseItem* _add_circle(plot::PlotArea* plot, double radius);
    static void _set_circle_radius(QGraphicsEllipseItem* item, double radius);
    /// Sizes both circles and both plots' ranges from rA/rB (auto scale) or r_fixed, never below rmin.
    void _update_view_limits();
    static void _apply_limits(plot::PlotArea* plot, double r);

    /// The newest complete frame, or the last values when none arrived. Throws on a read failure.
    [[nodiscard]] ChannelValues _read_values();
    /// Sections "A" and "B" from the section map; throws naming a missing section or gauge key.
    [[nodiscard]] std::pair<BendingResult, BendingResult> _compute_sections(const ChannelValues& vals) const;

    void run_tick();
    /// Class name and colour of a section, judged on the measure its axial strain calls for.
    [[nodiscard]] ClassVerdict judge(const BendingResult& result) const;

    Settings settings_;
    Gsv86Api api_;
    std::vector<int> channels_; ///< CHANNELS in ascending order: value i of a frame belongs to channels_[i]
    LabelHeights heightsA_;     ///< heights of info label A's texts, by shape
    LabelHeights heightsB_;
    ChannelValues zero_; ///< subtracted from every value handed on; empty while none is in force
    RunFacts run_facts_;
    QString update_error_;         ///< why the display stopped; empty while it runs
    FrameListener frame_listener_; ///< set while the run exists: it averages every frame
    /// Set only while the adjustment's dialog is shown: each tick's zeroed values, for its live picture.
    std::function<void(const ChannelValues&)> live_listener_;
};
