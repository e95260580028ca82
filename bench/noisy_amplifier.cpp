/*
 * Fills the library's function table with fakes that need no device. Only the multiple read yields
 * strains: it adds one noise draw to each nominal value, so a frame advances the shared generator
 * by eight steps. The other calls return fixed answers and leave the generator alone.
 */
#include "noisy_amplifier.h"

#include <array>
#include <cmath>
#include <cstring>

namespace {
// Plane A about 160 of bending at an axial strain of about 2000 (8.0 %, class 10); plane B in class 3.
constexpr std::array<double, 8> NOMINAL{2100, 2130, 1900, 1880, 2010, 2030, 1990, 1975};
constexpr double NOISE_AMPLITUDE = 6.0; // strain units, uniform in ±6 per gauge

std::uint64_t state = 1;

double next_noise() {
    // xorshift64*: cheap, and the same sequence on every run.
    state ^= state >> 12;
    state ^= state << 25;
    state ^= state >> 27;
    const std::uint64_t bits = state * 0x2545F4914F6CDD1DULL;
    // The top 53 bits fit a double exactly, so unit stays below 1; a unit of 0.25 gives -3.0.
    const double unit = static_cast<double>(bits >> 11) * 0x1.0p-53; // [0, 1)
    return (2.0 * unit - 1.0) * NOISE_AMPLITUDE;
}

int read_multiple(int, int, double* values, int count, int* valsread, int* errflags) {
    *errflags = 0;
    // Frames are never split: room for 7 values delivers none and leaves the generator untouched,
    // room for 16 still delivers 8.
    if (count < static_cast<int>(NOMINAL.size())) {
        *valsread = 0;
        return 0;
    }
    for (std::size_t i = 0; i < NOMINAL.size(); ++i)
        values[i] = NOMINAL[i] + next_noise();
    *valsread = static_cast<int>(NOMINAL.size());
    return *valsread;
}

int ok(int) {
    return 0;
}
} // namespace

void reset_noise(std::uint64_t seed) {
    // Xorshift can't leave zero, which would make every draw -6; seeds 0 and 1 therefore give the
    // same sequence.
    state = seed == 0 ? 1 : seed;
}

Gsv86Api noisy_api() {
    Gsv86Api api;
    api.GSV86actExt = ok;
    api.GSV86startTX = ok;
    api.GSV86stopTX = ok;
    api.GSV86setFrequency = [](int, double) { return 0; };
    api.GSV86getDataRateRange = [](int, double* highest, double* lowest) {
        *highest = 4800.0;
        *lowest = 1.0;
        return 0;
    };
    api.GSV86getFrequency = [](int) { return 50.0; };
    api.GSV86setModeAfilterAuto = [](int, int) { return 0; };
    api.GSV86clearDeviceBuf = ok;
    api.GSV86clearDLLbuffer = ok;
    api.GSV86read = [](int, int, double* value) {
        *value = 0.0;
        return 0;
    };
    api.GSV86readMultiple = read_multiple;
    api.GSV86release = ok;
    api.GSV86getLastErrorText = [](int, char* text) {
        std::memset(text, 0, GSV86_ERROR_TEXT_SIZE);
        return 0;
    };
    return api;
}
