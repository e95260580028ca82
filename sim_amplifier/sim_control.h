#pragma once
// Test control of the simulated amplifier library: faults of chosen entry points, scripted reads,
// a chosen data rate range, a constant frame, a movable clock, the probe's orientation in the grips,
// a held load and the alignment fixture's adjusters. Exported with C linkage beside the
// amplifier's own entry points; a test resolves them from the same loaded library.
// The same controls are available to a whole program run through the control file named by the
// environment variable MEGSV86SIM_FAULTS (see README.md).

#include "sim_export.h"

/// Frames the library buffers per port; on overflow the oldest frame is dropped.
#define MEGSV86SIM_BUFFER_FRAMES 4096
/// Values in one frame: plane A gauges 0°, 90°, 180°, 270°, then plane B in the same order.
#define MEGSV86SIM_FRAME_WIDTH 8

#ifdef __cplusplus
extern "C" {
#endif

/// Back to the state right after loading: all ports closed, no faults, no scripted reads, the default
/// range (4800 .. 1 Hz), the live signal with the probe at 0° under the load program, its noise seeded
/// afresh, and no clock offset. Call counters start again at zero; a control file is no longer followed.
MEGSV86SIM_EXPORT void MEGSV86sim_reset(void);

/// From the `from_call`-th call (1 = the first, counted since reset over all ports) on, every call of
/// `entry_point` returns `result` without acting and sets that port's last error text to the
/// `text_len` raw bytes at `text` (any bytes, also invalid UTF-8 or more than 256 of them; a negative
/// `text_len` takes `text` up to its NUL; a null `text` gives an empty text). For the int entry points
/// `result` must be a whole number in int range. Returns 0, or -1 for an unknown entry point or bad
/// argument. A later fault of the same entry point replaces the earlier one.
MEGSV86SIM_EXPORT int MEGSV86sim_fail(const char* entry_point, int from_call, double result, const char* text,
                                      int text_len);

/// Queues one scripted answer of GSV86readMultiple on an open port, used before the live signal:
/// the call returns `result`, reports `valsread` and writes the first `n_values` of `values`, but never
/// more than the caller's `count`. Answers are used oldest first. Returns 0, or -1 on a bad argument.
MEGSV86SIM_EXPORT int MEGSV86sim_script_read(int result, int valsread, const double* values, int n_values);

/// The range GSV86getDataRateRange reports (highest, then lowest, Hz); any values, inverted or NaN
/// included. GSV86setFrequency accepts rates between the two, whichever is larger.
MEGSV86SIM_EXPORT void MEGSV86sim_set_range(double highest_hz, double lowest_hz);

/// With `n_values` == 8, every frame from now on carries these values, without noise; with 0, the live
/// signal returns. Returns 0, or -1 for any other count.
MEGSV86SIM_EXPORT int MEGSV86sim_set_frame(const double* values, int n_values);

/// Moves the library's clock forward by `seconds` (finite, not negative), as if that time had passed.
/// Returns 0, or -1 on a bad argument.
MEGSV86SIM_EXPORT int MEGSV86sim_advance_clock(double seconds);

/// Turns the probe in the grips to `degrees` (0, 90, 180 or 270, counter-clockwise from the 0° gauge
/// toward the 90° gauge): the frame's bending turns back by that angle in the gauges' coordinates, the
/// probe's own bending stays. Frames already due keep the previous orientation. Returns 0, or -1 (and
/// nothing changes) for any other angle.
MEGSV86SIM_EXPORT int MEGSV86sim_set_orientation(int degrees);

/// With `inverted` 1, turns the probe end over end about the line through its 0° and 180° gauges: plane
/// A stands at the lower height and plane B at the upper, each seeing the frame's bending there with
/// its 90° and 270° gauges facing the other way; with 0, back upright. The orientation stays, counted
/// from the 0° gauge toward the 90° gauge as the probe itself turns. Frames already due keep the
/// previous pose. Returns 0, or -1 (and nothing changes) for any other value.
MEGSV86SIM_EXPORT int MEGSV86sim_set_inverted(int inverted);

/// A finite `axial` holds the axial strain at that value from the next frame on; NaN returns to the
/// load program, which has kept running on the library's clock. Returns 0, or -1 (and nothing changes)
/// for an infinite value.
MEGSV86SIM_EXPORT int MEGSV86sim_hold_load(double axial);

/// The adjusters of the simulated machine's alignment fixture (load_train.h).
#define MEGSV86SIM_CONCENTRICITY 0 ///< shifts the upper grip sideways; amounts in mm
#define MEGSV86SIM_ANGULARITY 1    ///< tilts the upper grip about the fixture's pivot; amounts in degrees

/// Moves `adjuster` by `amount` toward `toward_deg` (degrees in the machine's coordinates: the unturned
/// probe's, counter-clockwise from its 0° gauge toward its 90° gauge), added to its earlier moves, from
/// the next frame on. Returns 0, or -1 (and nothing changes) for an unknown adjuster or a non-finite
/// amount or direction. MEGSV86sim_reset returns the machine to its misalignment as found.
MEGSV86SIM_EXPORT int MEGSV86sim_adjust(int adjuster, double amount, double toward_deg);

#ifdef __cplusplus
}
#endif
