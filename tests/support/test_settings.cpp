/*
 * Builds a Settings from fixed values in code; the channels that SECTION_MAP gives to the gauges
 * are the same eight listed in CHANNELS, so a change to one needs the other.
 */
#include "test_settings.h"

Settings test_settings() {
    Settings s;
    s.COM_PORT = 3;
    s.SAMPLE_FREQUENCY = 50.0;
    s.DLL_NAME = "scripted";
    s.SECTION_MAP = {{"A", {{"e0", 1}, {"e90", 2}, {"e180", 3}, {"e270", 4}}},
                     {"B", {{"e0", 5}, {"e90", 6}, {"e180", 7}, {"e270", 8}}}};
    s.CHANNELS = {1, 2, 3, 4, 5, 6, 7, 8};
    s.AUTO_SCALE = true;
    s.R_FIXED = 200.0;
    s.REFRESH_MS = 50;
    s.MULT_FRAMES = 5;
    // Limits here are ten times those of the big table below.
    s.ALIGNMENT_CLASSES_AXIAL_SMALL = {{"Class 3", 30.0, {0, 160, 0}}, {"Class 10", 100.0, {255, 180, 0}}};
    s.ALIGNMENT_CLASSES_AXIAL_BIG = {{"Class 3", 3.0, {0, 160, 0}}, {"Class 10", 10.0, {255, 180, 0}}};
    s.ALIGNMENT_OUT_OF_CLASS = {"out of class", {220, 0, 0}};
    return s;
}
