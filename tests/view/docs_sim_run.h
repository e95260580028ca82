#pragma once
// The start of a documentation tool's run on the simulated amplifier (adjustment_screenshot,
// report_figures): a scratch working directory for the run's files, the amplifier started at 100 Hz
// with no load, and the settings the run uses.

#include "settings.h"
#include "sim_library.h"
#include "test_settings.h"

#include <QDir>
#include <QTemporaryDir>

#include <stdexcept>

/// Makes `scratch` the working directory, so that the run's record and report land there, not where
/// the pictures go; throws when it can't.
inline void enter_scratch_directory(const QTemporaryDir& scratch) {
    if (!scratch.isValid() || !QDir::setCurrent(scratch.path()))
        throw std::runtime_error("no scratch directory");
}

/// The simulated amplifier reset and sending at 100 Hz on `port`, at no load; throws when it doesn't
/// start.
inline void start_simulator(SimLibrary& sim, int port) {
    sim.reset();
    const Gsv86Api& api = sim.api();
    if (api.GSV86actExt(port) != 0 || api.GSV86setFrequency(port, 100.0) != 0 || api.GSV86startTX(port) != 0)
        throw std::runtime_error("the simulated amplifier did not start");
    sim.hold_load(0.0);
}

/// The tests' settings on `port`, reading 50 frames at a time.
inline Settings docs_run_settings(int port) {
    Settings settings = test_settings();
    settings.COM_PORT = port;
    settings.MULT_FRAMES = 50;
    return settings;
}
