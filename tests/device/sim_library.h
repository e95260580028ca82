#pragma once
// The simulated amplifier library, loaded the way the program loads it, together with its test controls
// resolved from the same loaded file.

#include "sim_control.h"
#include "vendor_library.h"

#include <QLibrary>
#include <QString>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

struct SimLibrary {
    std::unique_ptr<VendorLibrary> library;
    decltype(&MEGSV86sim_reset) reset = nullptr;
    decltype(&MEGSV86sim_fail) fail = nullptr;
    decltype(&MEGSV86sim_script_read) script_read = nullptr;
    decltype(&MEGSV86sim_set_range) set_range = nullptr;
    decltype(&MEGSV86sim_set_frame) set_frame = nullptr;
    decltype(&MEGSV86sim_advance_clock) advance_clock = nullptr;

    [[nodiscard]] const Gsv86Api& api() const { return library->api(); }

    /// Loads `file`; a copy at another path is a separate library with state of its own.
    static SimLibrary load(const std::filesystem::path& file) {
        SimLibrary sim;
        sim.library = VendorLibrary::load(file.parent_path(), file.filename().string(),
                                          file.parent_path() / "alignment_view");
        QLibrary controls(QString::fromStdString(sim.library->path().string()));
        const auto resolve = [&](auto& slot, const char* name) {
            slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(controls.resolve(name));
            if (slot == nullptr)
                throw std::runtime_error(std::string("sim control missing: ") + name);
        };
        resolve(sim.reset, "MEGSV86sim_reset");
        resolve(sim.fail, "MEGSV86sim_fail");
        resolve(sim.script_read, "MEGSV86sim_script_read");
        resolve(sim.set_range, "MEGSV86sim_set_range");
        resolve(sim.set_frame, "MEGSV86sim_set_frame");
        resolve(sim.advance_clock, "MEGSV86sim_advance_clock");
        return sim;
    }
};
