// The amplifier library's thirteen entry points with C linkage and the table's exact signatures,
// each handing over to the library's one SimulatedAmplifier. Nothing may escape into the caller, so
// every entry point turns an exception (only allocation can throw) into a failure result.

#include "gsv86_api.h"
#include "sim_export.h"
#include "simulated_amplifier.h"

#include <type_traits>

namespace {
// Runs `call` before returning, so the lambdas below may capture their parameters by reference. It
// is noexcept: an exception that got past the catch would end the process rather than unwind into
// a caller that may not be C++.
template <typename Result, typename Call>
Result guarded(Call call) noexcept {
    try {
        // The amplifier is fetched inside the try, so an exception thrown while obtaining it also
        // becomes a failure result.
        return call(simulated_amplifier());
    } catch (...) {
        // Gives -1 for the int entry points and -1.0 for the double one. No error text is set on
        // this path.
        return Result(-1);
    }
}
} // namespace

extern "C" {

// C linkage keeps the name free of C++ mangling, so that it can be looked up by its plain name.
MEGSV86SIM_EXPORT int GSV86_CALL GSV86actExt(int com) {
    return guarded<int>([&](SimulatedAmplifier& sim) { return sim.act_ext(com); });
}
MEGSV86SIM_EXPORT int GSV86_CALL GSV86startTX(int com) {
    return guarded<int>([&](SimulatedAmplifier& sim) { return sim.start_tx(com); });
}
MEGSV86SIM_EXPORT int GSV86_CALL GSV86stopTX(int com) {
    return guarded<int>([&](SimulatedAmplifier& sim) { return sim.stop_tx(com); });
}
MEGSV86SIM_EXPORT int GSV86_CALL GSV86setFrequency(int com, double frequency_hz) {
    return guarded<int>([&](SimulatedAmplifier& sim) { return sim.set_frequency(com, frequency_hz); });
}
// The pointers go on unchecked and unchanged; the same holds for the other entry points that take
// some.
MEGSV86SIM_EXPORT int GSV86_CALL GSV86getDataRateRange(int com, double* highest_hz, double* lowest_hz) {
    return guarded<int>(
        [&](SimulatedAmplifier& sim) { return sim.get_data_rate_range(com, highest_hz, lowest_hz); });
}
// Needs guarded<double>: with int, the fraction of a rate such as 12.5 would be lost on the way
// out.
MEGSV86SIM_EXPORT double GSV86_CALL GSV86getFrequency(int com) {
    return guarded<double>([&](SimulatedAmplifier& sim) { return sim.get_frequency(com); });
}
MEGSV86SIM_EXPORT int GSV86_CALL GSV86setModeAfilterAuto(int com, int on) {
    return guarded<int>([&](SimulatedAmplifier& sim) { return sim.set_mode_afilter_auto(com, on); });
}
MEGSV86SIM_EXPORT int GSV86_CALL GSV86clearDeviceBuf(int com) {
    return guarded<int>([&](SimulatedAmplifier& sim) { return sim.clear_device_buf(com); });
}
MEGSV86SIM_EXPORT int GSV86_CALL GSV86clearDLLbuffer(int com) {
    return guarded<int>([&](SimulatedAmplifier& sim) { return sim.clear_dll_buffer(com); });
}
MEGSV86SIM_EXPORT int GSV86_CALL GSV86read(int com, int channel, double* value) {
    return guarded<int>([&](SimulatedAmplifier& sim) { return sim.read(com, channel, value); });
}
// After an exception the caller gets -1, but guarded doesn't reset `values`, `valsread` or
// `errflags`, which may hold whatever was written before it.
MEGSV86SIM_EXPORT int GSV86_CALL GSV86readMultiple(int com, int channel, double* values, int count,
                                                   int* valsread, int* errflags) {
    return guarded<int>([&](SimulatedAmplifier& sim) {
        return sim.read_multiple(com, channel, values, count, valsread, errflags);
    });
}
MEGSV86SIM_EXPORT int GSV86_CALL GSV86release(int com) {
    return guarded<int>([&](SimulatedAmplifier& sim) { return sim.release(com); });
}
MEGSV86SIM_EXPORT int GSV86_CALL GSV86getLastErrorText(int com, char* text_256) {
    return guarded<int>([&](SimulatedAmplifier& sim) { return sim.get_last_error_text(com, text_256); });
}

} // extern "C"

// The program binds these by name into its table; a signature that drifted would be called wrongly.
#define MEGSV86SIM_SAME_AS_TABLE(name)                                                                       \
    static_assert(std::is_same_v<decltype(&name), decltype(Gsv86Api::name)>, #name " differs from the "      \
                                                                                   "table")
// Compares the function's pointer type with the type of the table's member of the same name, so a
// changed parameter or return type stops the build instead of corrupting a call at run time. Only
// the names listed here are checked: a new entry point needs its own line.
MEGSV86SIM_SAME_AS_TABLE(GSV86actExt);
MEGSV86SIM_SAME_AS_TABLE(GSV86startTX);
MEGSV86SIM_SAME_AS_TABLE(GSV86stopTX);
MEGSV86SIM_SAME_AS_TABLE(GSV86setFrequency);
MEGSV86SIM_SAME_AS_TABLE(GSV86getDataRateRange);
MEGSV86SIM_SAME_AS_TABLE(GSV86getFrequency);
MEGSV86SIM_SAME_AS_TABLE(GSV86setModeAfilterAuto);
MEGSV86SIM_SAME_AS_TABLE(GSV86clearDeviceBuf);
MEGSV86SIM_SAME_AS_TABLE(GSV86clearDLLbuffer);
MEGSV86SIM_SAME_AS_TABLE(GSV86read);
MEGSV86SIM_SAME_AS_TABLE(GSV86readMultiple);
MEGSV86SIM_SAME_AS_TABLE(GSV86release);
MEGSV86SIM_SAME_AS_TABLE(GSV86getLastErrorText);
