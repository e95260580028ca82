// The exported test controls of sim_control.h, translated into SimulatedAmplifier calls.

#include "sim_control.h"

#include "simulated_amplifier.h"

#include <cstring>

namespace {
// Runs one control on the shared amplifier and turns an exception into -1, since none may cross
// the C interface. The instance is fetched inside the try, so a failure while it is first built is
// caught as well. The void controls discard the -1.
template <typename Call>
int guarded(Call call) noexcept {
    try {
        return call(simulated_amplifier());
    } catch (...) {
        return -1;
    }
}
} // namespace

extern "C" {

MEGSV86SIM_EXPORT void MEGSV86sim_reset(void) {
    (void)guarded([](SimulatedAmplifier& sim) {
        sim.reset();
        return 0;
    });
}

MEGSV86SIM_EXPORT int MEGSV86sim_fail(const char* entry_point, int from_call, double result, const char* text,
                                      int text_len) {
    return guarded([&](SimulatedAmplifier& sim) {
        // A null name gives an empty optional and so fails the same test as an unknown name.
        const auto entry = entry_point == nullptr ? std::nullopt : entry_point_named(entry_point);
        if (!entry)
            return -1;
        Fault fault{*entry, from_call, result, {}};
        // The bytes are copied, so the caller's buffer is not needed after the call. With an
        // explicit length, NUL bytes inside the text are kept.
        if (text != nullptr)
            fault.text.assign(text, text_len < 0 ? std::strlen(text) : static_cast<std::size_t>(text_len));
        return sim.fail(std::move(fault)) ? 0 : -1;
    });
}

MEGSV86SIM_EXPORT int MEGSV86sim_script_read(int result, int valsread, const double* values, int n_values) {
    return guarded([&](SimulatedAmplifier& sim) {
        // A null array is accepted only with a count of 0. valsread is not compared with n_values,
        // so a test can script an answer that reports more or fewer values than it writes.
        if (n_values < 0 || (values == nullptr && n_values > 0))
            return -1;
        ScriptedRead read{result, valsread, {}};
        if (n_values > 0)
            read.values.assign(values, values + n_values);
        sim.script_read(std::move(read));
        return 0;
    });
}

MEGSV86SIM_EXPORT void MEGSV86sim_set_range(double highest_hz, double lowest_hz) {
    (void)guarded([&](SimulatedAmplifier& sim) {
        sim.set_range(highest_hz, lowest_hz);
        return 0;
    });
}

MEGSV86SIM_EXPORT int MEGSV86sim_set_frame(const double* values, int n_values) {
    return guarded([&](SimulatedAmplifier& sim) {
        if (n_values == 0) {
            sim.set_frame(std::nullopt);
            return 0;
        }
        if (n_values != MEGSV86SIM_FRAME_WIDTH || values == nullptr)
            return -1;
        Frame frame{};
        // Copies eight doubles, which agrees with the count checked above only while
        // MEGSV86SIM_FRAME_WIDTH equals the size of Frame.
        std::memcpy(frame.data(), values, sizeof frame);
        sim.set_frame(frame);
        return 0;
    });
}

MEGSV86SIM_EXPORT int MEGSV86sim_advance_clock(double seconds) {
    return guarded([&](SimulatedAmplifier& sim) { return sim.advance_clock(seconds) ? 0 : -1; });
}

MEGSV86SIM_EXPORT int MEGSV86sim_set_orientation(int degrees) {
    return guarded([&](SimulatedAmplifier& sim) { return sim.set_orientation(degrees) ? 0 : -1; });
}

MEGSV86SIM_EXPORT int MEGSV86sim_set_inverted(int inverted) {
    return guarded([&](SimulatedAmplifier& sim) {
        if (inverted != 0 && inverted != 1)
            return -1;
        sim.set_inverted(inverted == 1);
        return 0;
    });
}

MEGSV86SIM_EXPORT int MEGSV86sim_hold_load(double axial) {
    return guarded([&](SimulatedAmplifier& sim) { return sim.hold_load(axial) ? 0 : -1; });
}

MEGSV86SIM_EXPORT int MEGSV86sim_adjust(int adjuster, double amount, double toward_deg) {
    return guarded(
        [&](SimulatedAmplifier& sim) { return sim.adjust(adjuster, amount, toward_deg) ? 0 : -1; });
}

} // extern "C"
