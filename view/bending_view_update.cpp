// The refresh tick of BendingView: read, compute, judge, draw, scale.
#include "bending_view.h"

#include "frame_reading.h"
#include "info_label.h"
#include "larger_of.h"
#include "message_box.h"
#include "plane_text.h"
#include "run_session.h"
#include "section_results.h"
#include "zero.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double HEADROOM = 1.2; // auto-scale target radius over bending magnitude
constexpr double DECAY = 0.95;   // the radius shrinks by at most 5 % per tick

// Colours are checked at start-up when the settings are built; the clamp only guards against an
// out-of-range component reaching Qt as an invalid colour (and a warning on every tick).
QColor to_qcolor(const RgbColor& c) {
    return {std::clamp(c.red, 0, 255), std::clamp(c.green, 0, 255), std::clamp(c.blue, 0, 255)};
}

void show_point(plot::ScatterItem* point, const std::pair<double, double>& vec, const RgbColor& rgb) {
    const QColor color = to_qcolor(rgb);
    point->set_points({QPointF(vec.first, vec.second)});
    point->set_brush(color);
    point->set_pen(QPen(color, 1.0));
}

// The text with every digit made a 0. Digits are equally wide in text fonts, so texts of one shape
// wrap alike and need the same label height.
QString wrap_shape(const QString& text) {
    QString shape = text;
    for (QChar& c : shape) {
        if (c >= u'1' && c <= u'9')
            c = u'0';
    }
    return shape;
}

void show_text(InfoLabel* info, const std::string& text_utf8, LabelHeights& heights) {
    const QString text = QString::fromStdString(text_utf8);
    if (info->text() == text)
        return;
    info->show_text(text);
    // The label has a fixed size so that a new text doesn't relayout the window; only a change in the
    // number of wrapped lines (a long class name, say) resizes it. Laying the text out to learn its
    // height costs more than painting it, so heights are remembered per text shape (the width is
    // fixed); live figures come in a few dozen shapes.
    QString shape = wrap_shape(text);
    if (shape == heights.last_shape)
        return;
    if (heights.width != info->width()) {
        heights.by_shape.clear();
        heights.width = info->width();
    }
    // QLabel's heightForWidth never reports less than the label's minimum height, which its fixed
    // height is. A label grown for a long text has that minimum lifted first, or it would never shrink
    // again; at its usual height it is left alone, since changing the minimum relayouts the window.
    const int fixed_height = info->height();
    const bool grown = fixed_height > info->property(USUAL_HEIGHT_PROPERTY).toInt();
    if (grown)
        info->setMinimumHeight(0);
    auto found = heights.by_shape.constFind(shape);
    if (found == heights.by_shape.constEnd()) {
        constexpr qsizetype MAX_REMEMBERED = 1024;
        if (heights.by_shape.size() >= MAX_REMEMBERED)
            heights.by_shape.clear();
        found = heights.by_shape.insert(shape, info->heightForWidth(info->width()));
    }
    const int height = *found;
    if (grown || (height > 0 && height != fixed_height))
        info->setFixedHeight(height > 0 ? height : fixed_height);
    heights.last_shape = std::move(shape);
}

} // namespace

ChannelValues BendingView::_read_values() {
    // _last_vals keeps the amplifier's own values; what is handed on is less the zero in force, so a
    // zero set or cleared between two frames applies at once.
    if (auto frame = read_newest_frame(api_, settings_.COM_PORT, channels_, mult_frames, frame_listener_))
        _last_vals = std::move(*frame);
    return minus_zero(_last_vals, zero_);
}

ClassVerdict BendingView::judge(const BendingResult& result) const {
    return judge_section(result, settings_);
}

std::pair<BendingResult, BendingResult> BendingView::_compute_sections(const ChannelValues& vals) const {
    BendingResult a = section_result(settings_.SECTION_MAP, "A", vals);
    BendingResult b = section_result(settings_.SECTION_MAP, "B", vals);
    return {a, b};
}

void BendingView::run_tick() {
    const ChannelValues vals = _read_values();
    const auto [resA, resB] = _compute_sections(vals);

    if (std::isfinite(resA.eps_bx) && std::isfinite(resA.eps_by))
        _last_vecA = {resA.eps_bx, resA.eps_by};
    if (std::isfinite(resB.eps_bx) && std::isfinite(resB.eps_by))
        _last_vecB = {resB.eps_bx, resB.eps_by};

    const ClassVerdict classA = judge(resA);
    const ClassVerdict classB = judge(resB);

    // Both points before both texts: the plots' scenes then post their updates ahead of the labels',
    // and the window repaints once per tick.
    show_point(pointA, _last_vecA, classA.color);
    show_point(pointB, _last_vecB, classB.color);
    show_text(infoA, plane_text(classA.name, resA), heightsA_);
    show_text(infoB, plane_text(classB.name, resB), heightsB_);

    if (auto_scale) {
        rA = larger_of(DECAY * rA, larger_of(HEADROOM * resA.eps_b_mag, rmin));
        rB = larger_of(DECAY * rB, larger_of(HEADROOM * resB.eps_b_mag, rmin));
    }
    _update_view_limits();
    if (live_listener_)
        live_listener_(vals);
}

void BendingView::update_view() noexcept {
    QString message;
    try {
        run_tick();
        return;
    } catch (const std::exception& e) {
        message = QString::fromStdString(e.what());
    } catch (...) {
        message = QStringLiteral("Unknown error");
    }
    // Stopped before the box opens, so no tick runs inside its event loop; nothing restarts it.
    timer->stop();
    update_error_ = message.isEmpty() ? QStringLiteral("Error in update") : message;
    if (run_session_ != nullptr)
        run_session_->display_stopped(message);
    try {
        show_message(this, QMessageBox::Critical, QStringLiteral("Error in update"), message);
    } catch (...) {
        // The display is already stopped; a failure to show the box must not escape into the event loop.
    }
}
