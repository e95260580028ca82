#pragma once
// The axial strain the simulated testing machine applies over time, as probe_model.h lays it out.

/// Axial strain at `t_s` seconds of the library's clock: plateaus at each of probe_model::LOAD_LEVELS
/// joined by half-cosine ramps, repeating every probe_model::LOAD_PERIOD_S. Negative times count
/// backwards into the previous period.
[[nodiscard]] double program_axial(double t_s);
