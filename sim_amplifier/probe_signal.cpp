/*
 * Turns a time on the simulation's clock into eight noisy gauge values. The setters only store the
 * pose, the load and the adjuster sums, and frame_at uses whatever is stored when it is called. A
 * caller that wants earlier frames to keep the old state must therefore make them before it calls
 * a setter.
 */
#include "probe_signal.h"

#include "load_program.h"

#include <cmath>

ProbeSignal::ProbeSignal(std::uint32_t seed)
    : noise_source_(seed), gauge_noise_(0.0, probe_model::GAUGE_NOISE_SIGMA) {}

bool ProbeSignal::set_orientation(int degrees) {
    if (!probe_model::is_orientation(degrees))
        return false;
    orientation_deg_ = degrees;
    return true;
}

void ProbeSignal::set_inverted(bool inverted) {
    inverted_ = inverted;
}

bool ProbeSignal::hold_load(double axial) {
    if (std::isinf(axial))
        return false;
    if (std::isnan(axial))
        held_axial_.reset();
    else
        held_axial_ = axial;
    return true;
}

namespace {
bool add_move(load_train::Vector& sum, double amount, double toward_deg) {
    // Checked before adding, because a NaN in the sum would survive every later move.
    if (!std::isfinite(amount) || !std::isfinite(toward_deg))
        return false;
    const load_train::Vector move = load_train::toward(amount, toward_deg);
    sum.x += move.x;
    sum.y += move.y;
    return true;
}
} // namespace

bool ProbeSignal::adjust_concentricity(double amount_mm, double toward_deg) {
    return add_move(adjusters_.concentricity_mm, amount_mm, toward_deg);
}

bool ProbeSignal::adjust_angularity(double amount_deg, double toward_deg) {
    return add_move(adjusters_.angularity_deg, amount_deg, toward_deg);
}

void ProbeSignal::set_adjusters(const load_train::Adjusters& moved) {
    adjusters_ = moved;
}

Frame ProbeSignal::frame_at(double t_s) {
    const double axial = held_axial_ ? *held_axial_ : program_axial(t_s);
    Frame f = probe_model::frame_gauges(axial, orientation_deg_, inverted_, adjusters_);
    // Each frame takes eight draws, so the noise depends on how many frames were made before, not
    // on t_s.
    for (double& v : f)
        v += gauge_noise_(noise_source_);
    return f;
}
