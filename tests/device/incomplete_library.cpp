// An amplifier library that lacks GSV86clearDLLbuffer: twelve of the thirteen entry points, so binding
// must stop at the missing one and name it.

#include "gsv86_api.h"

#if defined(_WIN32)
#define INCOMPLETE_EXPORT __declspec(dllexport)
#else
#define INCOMPLETE_EXPORT __attribute__((visibility("default")))
#endif

extern "C" {
INCOMPLETE_EXPORT int GSV86_CALL GSV86actExt(int) {
    return 0;
}
INCOMPLETE_EXPORT int GSV86_CALL GSV86startTX(int) {
    return 0;
}
INCOMPLETE_EXPORT int GSV86_CALL GSV86stopTX(int) {
    return 0;
}
INCOMPLETE_EXPORT int GSV86_CALL GSV86setFrequency(int, double) {
    return 0;
}
INCOMPLETE_EXPORT int GSV86_CALL GSV86getDataRateRange(int, double*, double*) {
    return 0;
}
INCOMPLETE_EXPORT double GSV86_CALL GSV86getFrequency(int) {
    return 0.0;
}
INCOMPLETE_EXPORT int GSV86_CALL GSV86setModeAfilterAuto(int, int) {
    return 0;
}
INCOMPLETE_EXPORT int GSV86_CALL GSV86clearDeviceBuf(int) {
    return 0;
}
INCOMPLETE_EXPORT int GSV86_CALL GSV86read(int, int, double*) {
    return 0;
}
INCOMPLETE_EXPORT int GSV86_CALL GSV86readMultiple(int, int, double*, int, int*, int*) {
    return 0;
}
INCOMPLETE_EXPORT int GSV86_CALL GSV86release(int) {
    return 0;
}
INCOMPLETE_EXPORT int GSV86_CALL GSV86getLastErrorText(int, char*) {
    return 0;
}
}
