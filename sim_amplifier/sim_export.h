#pragma once
// Symbol export of the simulated amplifier library; the library builds with hidden visibility, so only
// what is marked here leaves it.

#if defined(_WIN32)
#if defined(MEGSV86SIM_BUILDING)
#define MEGSV86SIM_EXPORT __declspec(dllexport)
#else
#define MEGSV86SIM_EXPORT __declspec(dllimport)
#endif
#else
#define MEGSV86SIM_EXPORT __attribute__((visibility("default")))
#endif
