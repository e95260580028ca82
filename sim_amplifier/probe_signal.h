#pragma once
// The strains the alignment probe delivers in the simulated testing machine: the load program (or a
// held load), through the gauges' offsets, the frame's misalignment and the probe's own bending.

#include "probe_model.h"

#include <array>
#include <cstdint>
#include <optional>
#include <random>

/// One frame: plane A gauges at 0°, 90°, 180°, 270°, then plane B in the same order; strain units.
using Frame = std::array<double, 8>;

/// The gauges of both planes as probe_model.h describes them, each with fresh Gaussian noise. The probe
/// starts unturned (0°) under the load program. Not thread-safe: the caller serialises access.
class ProbeSignal {
public:
    explicit ProbeSignal(std::uint32_t seed = probe_model::NOISE_SEED);

    /// Turns the probe in the grips to `degrees` (0, 90, 180 or 270). False, and nothing changes, for
    /// any other angle.
    [[nodiscard]] bool set_orientation(int degrees);

    /// Turns the probe end over end (`inverted`) about the line through its 0° and 180° gauges, or
    /// back upright; the orientation stays as it was.
    void set_inverted(bool inverted);

    /// A finite `axial` holds the axial strain there; NaN returns to the load program. False, and
    /// nothing changes, for an infinite value.
    [[nodiscard]] bool hold_load(double axial);

    /// Moves an adjuster of the alignment fixture by `amount` toward `toward_deg` (machine coordinates),
    /// added to its earlier moves: the concentricity in mm, the angularity in degrees. False, and nothing
    /// changes, for a non-finite amount or direction.
    [[nodiscard]] bool adjust_concentricity(double amount_mm, double toward_deg);
    [[nodiscard]] bool adjust_angularity(double amount_deg, double toward_deg);

    /// All adjusters' moves since the machine was found, at once (a control file's sums).
    void set_adjusters(const load_train::Adjusters& moved);
    [[nodiscard]] const load_train::Adjusters& adjusters() const { return adjusters_; }

    /// The frame at `t_s` seconds of the simulation's clock; draws fresh noise on every call.
    [[nodiscard]] Frame frame_at(double t_s);

private:
    std::mt19937 noise_source_;
    std::normal_distribution<double> gauge_noise_;
    int orientation_deg_ = 0;
    bool inverted_ = false;
    std::optional<double> held_axial_; // empty: the load program
    load_train::Adjusters adjusters_;  // none moved: the frame as found
};
