/*
 * Builds the main window, with a column of figures and buttons on the left and one polar plot for
 * each plane on the right, and tears it down on close. The constructor copies the display settings
 * first, then makes plots, points and circles, because the first call that sets the view limits
 * needs all of them. From then on a timer drives update_view. The circle and the axis range of a
 * plane are set together from one radius, so they can't drift apart. Closing the window ends the
 * whole program, after the amplifier has been released.
 */
#include "bending_view.h"

#include "adjustment_dialog.h"
#include "amplifier_control.h"
#include "info_label.h"
#include "larger_of.h"
#include "plot_defaults.h"
#include "verification_dialog.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QShortcut>
#include <QVBoxLayout>

#include <algorithm>
#include <iostream>

namespace {
// Margin between the circle and the plot's edge.
constexpr double LIMIT_MARGIN = 1.05;

// The box's layout makes the label a child of the box, and the box itself gets its parent when the
// caller adds it to the column.
QGroupBox* plane_box(const QString& title, QLabel* info) {
    auto* box = new QGroupBox(title);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(4);
    layout->addWidget(info);
    return box;
}

InfoLabel* info_label() {
    auto* label = new InfoLabel;
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setStyleSheet("font-family: Consolas, 'Courier New', monospace; font-size: 10pt;");
    label->setMinimumWidth(200);
    label->setWordWrap(true);
    // A label of fixed size rewrites its text without relayouting the window, and the columns don't
    // jitter as the figures' widths change. Wide enough for the widest usual line, within the column's
    // 280 px; the height follows the text only when wrapping changes its line count.
    label->ensurePolished(); // the style sheet's font
    const int widest_line =
        label->fontMetrics().horizontalAdvance(QStringLiteral("axial strain = -1.23457e+06"));
    label->setFixedWidth(std::clamp(widest_line + 2 * label->margin() + 4, 200, 280 - 2 * 8 - 2));
    // Five sample lines give the usual height. The width must be fixed before this, since
    // heightForWidth counts the lines as they wrap at that width; the property keeps the height
    // for later, as the label's own may change with its text.
    label->setText(QStringLiteral("class\naxial strain\nbending mom\nphi\n%bending"));
    label->setFixedHeight(label->heightForWidth(label->width()));
    label->setProperty(USUAL_HEIGHT_PROPERTY, label->height());
    label->clear();
    return label;
}
} // namespace

BendingView::BendingView(const Settings& settings, const Gsv86Api& api, QWidget* parent)
    : QWidget(parent), settings_(settings), api_(api), channels_(settings.CHANNELS) {
    // Sorting comes first because std::unique drops only neighbouring duplicates: 3, 1, 3 becomes
    // 1, 3, 3 and then 1, 3.
    std::sort(channels_.begin(), channels_.end());
    channels_.erase(std::unique(channels_.begin(), channels_.end()), channels_.end());

    setWindowTitle(QStringLiteral("Bending vectors \u2013 planes A & B"));

    // Set before the widgets are built, as the starting radii, the view limits and the timer below
    // read them.
    auto_scale = settings.AUTO_SCALE;
    r_fixed = settings.R_FIXED;
    refresh_ms = settings.REFRESH_MS;
    mult_frames = settings.MULT_FRAMES;
    // Gives every configured channel an entry before the first values arrive.
    for (const int channel : channels_)
        _last_vals[channel] = 0.0;
    _last_vecA = {0.0, 0.0};
    _last_vecB = {0.0, 0.0};

    // Both keys go through close, so closeEvent still releases the amplifier; a shortcut that quit
    // the application directly could bypass it.
    for (const char* keys : {"Esc", "Ctrl+Q"}) {
        auto* shortcut = new QShortcut(QKeySequence(QString::fromLatin1(keys)), this);
        connect(shortcut, &QShortcut::activated, this, &QWidget::close);
    }

    auto* main_layout = new QHBoxLayout(this);
    main_layout->setContentsMargins(8, 8, 8, 8);
    main_layout->setSpacing(8);

    auto* left = new QWidget;
    left->setMinimumWidth(220);
    // info_label's largest width is worked out from this 280 and from plane_box's margins; change
    // them together.
    left->setMaximumWidth(280);
    auto* left_layout = new QVBoxLayout(left);
    left_layout->setContentsMargins(0, 0, 0, 0);
    left_layout->setSpacing(10);
    infoA = info_label();
    infoB = info_label();
    groupA = plane_box(QStringLiteral("Plane A"), infoA);
    groupB = plane_box(QStringLiteral("Plane B"), infoB);
    left_layout->addWidget(groupA);
    left_layout->addWidget(groupB);

    auto* controls = new QGroupBox(QStringLiteral("Controls"));
    auto* controls_layout = new QVBoxLayout(controls);
    controls_layout->setContentsMargins(8, 8, 8, 8);
    controls_layout->setSpacing(6);
    btn_save = new QPushButton(QStringLiteral("Save PNG"));
    btn_settings = new QPushButton(QStringLiteral("View settings"));
    btn_verification = new QPushButton(QStringLiteral("Verification\u2026"));
    btn_save->setMinimumHeight(26);
    btn_settings->setMinimumHeight(26);
    btn_verification->setMinimumHeight(26);
    btn_adjustment = new QPushButton(QStringLiteral("Adjustment\u2026"));
    btn_history = new QPushButton(QStringLiteral("History\u2026"));
    btn_adjustment->setMinimumHeight(26);
    btn_history->setMinimumHeight(26);
    controls_layout->addWidget(btn_save);
    controls_layout->addWidget(btn_settings);
    controls_layout->addWidget(btn_verification);
    controls_layout->addWidget(btn_adjustment);
    controls_layout->addWidget(btn_history);
    left_layout->addWidget(controls);
    left_layout->addStretch(1);
    main_layout->addWidget(left, 0);
    connect(btn_save, &QPushButton::clicked, this, &BendingView::_save_png);
    connect(btn_settings, &QPushButton::clicked, this, &BendingView::_open_view_settings_dialog);
    connect(btn_verification, &QPushButton::clicked, this, &BendingView::_open_verification_dialog);
    auto* verification_shortcut = new QShortcut(QKeySequence(QStringLiteral("Ctrl+R")), this);
    connect(verification_shortcut, &QShortcut::activated, this, &BendingView::_open_verification_dialog);
    connect(btn_adjustment, &QPushButton::clicked, this, &BendingView::_open_adjustment_dialog);
    auto* adjustment_shortcut = new QShortcut(QKeySequence(QStringLiteral("Ctrl+J")), this);
    connect(adjustment_shortcut, &QShortcut::activated, this, &BendingView::_open_adjustment_dialog);
    connect(btn_history, &QPushButton::clicked, this, &BendingView::_open_history_dialog);
    auto* history_shortcut = new QShortcut(QKeySequence(QStringLiteral("Ctrl+H")), this);
    connect(history_shortcut, &QShortcut::activated, this, &BendingView::_open_history_dialog);

    auto* right = new QWidget;
    auto* right_layout = new QVBoxLayout(right);
    right_layout->setContentsMargins(0, 0, 0, 0);
    right_layout->setSpacing(4);
    glw = new plot::PlotGrid;
    glw->setMinimumWidth(1000);
    right_layout->addWidget(glw, 1);
    main_layout->addWidget(right, 1);

    axA = _make_polar_plot(QStringLiteral("Plane A"));
    axB = _make_polar_plot(QStringLiteral("Plane B"));

    pointA = new plot::ScatterItem(9);
    pointB = new plot::ScatterItem(9);
    axA->add_item(pointA);
    axB->add_item(pointB);

    // The smallest radius a plot is drawn with. It keeps the range from shrinking to nothing when
    // a radius is 0, and must be set before _update_view_limits runs.
    rmin = 1e-6;
    // With automatic scaling there is nothing measured to scale by yet, so both planes start at 1.
    rA = auto_scale ? 1.0 : r_fixed;
    rB = auto_scale ? 1.0 : r_fixed;
    circleA = _add_circle(axA, rA);
    circleB = _add_circle(axB, rB);

    _update_view_limits();

    // Timeouts are delivered by the event loop, so the first update_view runs only after this
    // constructor has returned.
    timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, &BendingView::update_view);
    timer->start(refresh_ms);
}

// The locked aspect gives both axes the same scale, so that the limit circle looks round and a
// vector's direction on screen is its true angle. The two lines cross at the origin, where the
// circle is centred.
plot::PlotArea* BendingView::_make_polar_plot(const QString& title) {
    plot::PlotArea* plot = glw->add_plot(title);
    plot->set_aspect_locked(true);
    plot->show_grid(true, true, 0.2);
    // The plot has no mouse panning, zooming or on-plot controls to switch off.
    plot->add_line(Qt::Vertical, 0.0, plot::default_pen(1));
    plot->add_line(Qt::Horizontal, 0.0, plot::default_pen(1));
    return plot;
}

QGraphicsEllipseItem* BendingView::_add_circle(plot::PlotArea* plot, double radius) {
    // The rectangle starts at minus the radius and is two radii wide, which centres the circle on
    // the origin: radius 50 spans -50 to 50. _set_circle_radius must keep to the same geometry.
    auto* circle = new plot::EllipseItem(-radius, -radius, 2 * radius, 2 * radius);
    circle->setPen(plot::default_pen(2));
    circle->setBrush(Qt::NoBrush);
    plot->add_item(circle);
    return circle;
}

void BendingView::_set_circle_radius(QGraphicsEllipseItem* item, double radius) {
    item->setRect(-radius, -radius, 2 * radius, 2 * radius);
}

// Applies the current radii to circles and axes; call it after a change of radius or scaling mode.
// With automatic scaling each plane keeps its own radius, and the lower bound affects only what is
// drawn: a stored 0 stays 0 but is drawn as 1e-6.
void BendingView::_update_view_limits() {
    double radius_a = 0.0;
    double radius_b = 0.0;
    if (auto_scale) {
        radius_a = larger_of(rA, rmin);
        radius_b = larger_of(rB, rmin);
    } else {
        radius_a = radius_b = larger_of(r_fixed, rmin);
        // The fixed radius replaces both stored ones, so a later switch to automatic scaling
        // starts from what was last on screen.
        rA = rB = radius_a;
    }
    _set_circle_radius(circleA, radius_a);
    _set_circle_radius(circleB, radius_b);
    _apply_limits(axA, radius_a);
    _apply_limits(axB, radius_b);
}

void BendingView::_apply_limits(plot::PlotArea* plot, double r) {
    // A non-finite limit leaves the plot at its last finite range; the circle is then not drawn.
    const double lim = LIMIT_MARGIN * r;
    // Both axes get the same range, symmetric about the origin: a radius of 100 shows -105 to 105,
    // so the circle's line stays clear of the edge.
    plot->set_range({-lim, lim}, {-lim, lim});
}

void BendingView::closeEvent(QCloseEvent* event) {
    // The run's dialogs belong to this window and never keeps the program alive.
    if (verification != nullptr)
        verification->close();
    // A null pointer means there is no such dialog to close. Both are closed before the amplifier
    // is released, while the session's source of values is still there.
    if (adjustment != nullptr)
        adjustment->close();
    release_amplifier(api_, settings_.COM_PORT, std::cout);
    std::cout << "Cleaned up. Done." << std::endl;
    // Asked for explicitly, so that the program ends even if another window is still open. The
    // call only asks the event loop to end, so the base class still handles the event afterwards.
    QCoreApplication::quit();
    QWidget::closeEvent(event);
}
