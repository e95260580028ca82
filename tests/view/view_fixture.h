#pragma once
// Shared setup of the window tests: settings for two planes on channels 1-8 and a window on the
// scripted amplifier, with its refresh timer stopped so each test decides when a tick runs.

#include "bending_view.h"
#include "bending_view_probe.h"
#include "scripted_amplifier.h"
#include "test_settings.h"

#include <gtest/gtest.h>

#include <memory>

/// Whether this system has a fixed-pitch font for the text boxes' font families. Wine's test platform has
/// none and shows the figures in a proportional stand-in, whose lines are wider and may wrap.
[[nodiscard]] bool fixed_pitch_font_here();

class ViewTest : public ::testing::Test {
protected:
    void SetUp() override { reset_script(); }

    /// A window on the scripted amplifier, owned by the fixture, reached through its probe; its timer
    /// is stopped unless `keep_timer`.
    BendingViewProbe make_view(const Settings& settings = test_settings(), bool keep_timer = false);

    std::unique_ptr<BendingView> view;
};
