/*
 * Gives tests one handle to the simulated amplifier: the entry points the program itself calls,
 * and extra controls that reset it, set its load and move its clock. Both come from one loaded
 * file, so a control acts on the same state that the entry points then report. A test gets the
 * handle from load, sets a state, advances the clock and passes the api to read_frame_stats, which
 * turns the buffered frames into figures per channel. Reading once before the clock moves drops
 * older frames, so the next result covers only the new interval.
 */
#pragma once
// The simulated amplifier library, loaded the way the program loads it, together with its test controls
// resolved from the same loaded file.

#include "sim_control.h"
#include "vendor_library.h"

#include <QLibrary>
#include <QString>

#include <array>
#include <cmath>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

struct SimLibrary {
    std::unique_ptr<VendorLibrary> library;
    // Taking each type from the declaration in sim_control.h makes a changed signature a compile
    // error at the callers.
    decltype(&MEGSV86sim_reset) reset = nullptr;
    decltype(&MEGSV86sim_fail) fail = nullptr;
    decltype(&MEGSV86sim_script_read) script_read = nullptr;
    decltype(&MEGSV86sim_set_range) set_range = nullptr;
    decltype(&MEGSV86sim_set_frame) set_frame = nullptr;
    decltype(&MEGSV86sim_advance_clock) advance_clock = nullptr;
    decltype(&MEGSV86sim_set_orientation) set_orientation = nullptr;
    decltype(&MEGSV86sim_hold_load) hold_load = nullptr;
    decltype(&MEGSV86sim_adjust) adjust = nullptr;
    decltype(&MEGSV86sim_set_inverted) set_inverted = nullptr;

    // Dereferences library, so it needs an object filled by load; a default-constructed one holds
    // null here.
    [[nodiscard]] const Gsv86Api& api() const { return library->api(); }

    /// Loads `file`; a copy at another path is a separate library with state of its own.
    static SimLibrary load(const std::filesystem::path& file) {
        SimLibrary sim;
        sim.library = VendorLibrary::load(file.parent_path(), file.filename().string(),
                                          file.parent_path() / "alignment_view");
        // QLibrary's destructor does not unload the file, so the resolved pointers stay usable
        // after this local object is gone.
        QLibrary controls(QString::fromStdString(sim.library->path().string()));
        const auto resolve = [&](auto& slot, const char* name) {
            slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(controls.resolve(name));
            // A missing control stops the load with its name, instead of a null call later in some
            // test.
            if (slot == nullptr)
                throw std::runtime_error(std::string("sim control missing: ") + name);
        };
        resolve(sim.reset, "MEGSV86sim_reset");
        resolve(sim.fail, "MEGSV86sim_fail");
        resolve(sim.script_read, "MEGSV86sim_script_read");
        resolve(sim.set_range, "MEGSV86sim_set_range");
        resolve(sim.set_frame, "MEGSV86sim_set_frame");
        resolve(sim.advance_clock, "MEGSV86sim_advance_clock");
        resolve(sim.set_orientation, "MEGSV86sim_set_orientation");
        resolve(sim.hold_load, "MEGSV86sim_hold_load");
        resolve(sim.adjust, "MEGSV86sim_adjust");
        resolve(sim.set_inverted, "MEGSV86sim_set_inverted");
        return sim;
    }
};

/// Per-channel mean and standard deviation of a run of frames.
struct FrameStats {
    std::array<double, MEGSV86SIM_FRAME_WIDTH> mean{};
    std::array<double, MEGSV86SIM_FRAME_WIDTH> sd{};
    int frames = 0;
};

/// Reads every frame buffered on the open port `com` (a buffer's worth at most) and sums them up.
[[nodiscard]] inline FrameStats read_frame_stats(const Gsv86Api& api, int com) {
    constexpr int WIDTH = MEGSV86SIM_FRAME_WIDTH;
    std::vector<double> values(static_cast<std::size_t>(MEGSV86SIM_BUFFER_FRAMES * WIDTH));
    int valsread = 0;
    int errflags = 0;
    (void)api.GSV86readMultiple(com, 0, values.data(), static_cast<int>(values.size()), &valsread, &errflags);
    FrameStats stats;
    stats.frames = valsread / WIDTH;
    // With one frame the sd would divide by zero, so mean and sd stay zero while frames still
    // tells 0 or 1.
    if (stats.frames < 2)
        return stats;
    // Frames lie one after another: at a width of 8, channel 3 of frame 2 is value 19.
    const auto value = [&](int frame, std::size_t channel) {
        return values[static_cast<std::size_t>(frame * WIDTH) + channel];
    };
    for (std::size_t c = 0; c < WIDTH; ++c) {
        double sum = 0.0;
        for (int f = 0; f < stats.frames; ++f)
            sum += value(f, c);
        stats.mean[c] = sum / stats.frames;
        double squares = 0.0;
        for (int f = 0; f < stats.frames; ++f)
            squares += (value(f, c) - stats.mean[c]) * (value(f, c) - stats.mean[c]);
        // Sample deviation: readings 2 and 4 have mean 3, squares 2 and sd 1.41.
        stats.sd[c] = std::sqrt(squares / (stats.frames - 1));
    }
    return stats;
}
