// An amplifier library that needs a DLL of its own (dependency_helper.dll, imported at load time):
// GSV86actExt returns that DLL's answer, the other entry points do nothing.
#include "gsv86_api.h"

#define DEPENDENT_EXPORT extern "C" __declspec(dllexport)

extern "C" __declspec(dllimport) int dependency_answer();

DEPENDENT_EXPORT int GSV86_CALL GSV86actExt(int) {
    return dependency_answer();
}
DEPENDENT_EXPORT int GSV86_CALL GSV86startTX(int) {
    return 0;
}
DEPENDENT_EXPORT int GSV86_CALL GSV86stopTX(int) {
    return 0;
}
DEPENDENT_EXPORT int GSV86_CALL GSV86setFrequency(int, double) {
    return 0;
}
DEPENDENT_EXPORT int GSV86_CALL GSV86getDataRateRange(int, double*, double*) {
    return 0;
}
DEPENDENT_EXPORT double GSV86_CALL GSV86getFrequency(int) {
    return 0.0;
}
DEPENDENT_EXPORT int GSV86_CALL GSV86setModeAfilterAuto(int, int) {
    return 0;
}
DEPENDENT_EXPORT int GSV86_CALL GSV86clearDeviceBuf(int) {
    return 0;
}
DEPENDENT_EXPORT int GSV86_CALL GSV86clearDLLbuffer(int) {
    return 0;
}
DEPENDENT_EXPORT int GSV86_CALL GSV86read(int, int, double*) {
    return 0;
}
DEPENDENT_EXPORT int GSV86_CALL GSV86readMultiple(int, int, double*, int, int*, int*) {
    return 0;
}
DEPENDENT_EXPORT int GSV86_CALL GSV86release(int) {
    return 0;
}
DEPENDENT_EXPORT int GSV86_CALL GSV86getLastErrorText(int, char*) {
    return 0;
}
