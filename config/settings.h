#pragma once
// The settings struct: depends on the strain analysis types only; no yaml-cpp, no Qt, no device code.

#include "alignment_class.h"

#include <map>
#include <string>
#include <vector>

/// Gauge key ("e0", "e90", "e180", "e270", or further keys) to amplifier channel number.
using GaugeChannels = std::map<std::string, int>;
/// Section key ("A", "B", or further sections) to its gauges.
using SectionMap = std::map<std::string, GaugeChannels>;

/// The typed settings of one run, built once at start-up and read-only afterwards.
struct Settings {
    int COM_PORT = 0;               ///< COM port number of the amplifier (3 is COM3)
    double SAMPLE_FREQUENCY = 0.0;  ///< requested amplifier data rate, Hz
    std::string DLL_NAME;           ///< bare file name of the amplifier library in the resource directory
    SectionMap SECTION_MAP;         ///< which channel carries which gauge of which section
    std::vector<int> CHANNELS;      ///< distinct channel numbers of every section and key, ascending
    bool AUTO_SCALE = true;         ///< start value of automatic circle scaling
    double R_FIXED = 0.0;           ///< start value of the fixed circle radius, strain units
    int REFRESH_MS = 0;             ///< start value of the refresh period, ms
    int MULT_FRAMES = 0;            ///< frames asked for per read
    std::vector<AlignmentClass> ALIGNMENT_CLASSES_AXIAL_SMALL; ///< limits are bending magnitudes, file order
    std::vector<AlignmentClass> ALIGNMENT_CLASSES_AXIAL_BIG;   ///< limits are percent bending, file order
    OutOfClassEntry ALIGNMENT_OUT_OF_CLASS;                    ///< result when no class fits
};
