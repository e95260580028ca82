// An amplifier library that needs a DLL of its own, the other entry points doing nothing. Built twice:
// - importing dependency_helper.dll at load time: GSV86actExt returns that DLL's answer;
// - with LOADS_AT_RUN_TIME: GSV86actExt loads runtime_companion.dll by bare name, as a vendor library
//   loads its drivers, and returns its answer, or -1 when no such DLL was found.
#include "gsv86_api.h"

#define DEPENDENT_EXPORT extern "C" __declspec(dllexport)

#ifdef LOADS_AT_RUN_TIME
#include <windows.h>

DEPENDENT_EXPORT int GSV86_CALL GSV86actExt(int) {
    const HMODULE companion = LoadLibraryW(L"runtime_companion.dll");
    if (companion == nullptr)
        return -1;
    const auto answer = reinterpret_cast<int (*)()>(
        reinterpret_cast<void (*)()>(GetProcAddress(companion, "dependency_answer")));
    const int result = answer != nullptr ? answer() : -2;
    // Unloaded again, so the next call searches afresh.
    FreeLibrary(companion);
    return result;
}
#else
extern "C" __declspec(dllimport) int dependency_answer();

DEPENDENT_EXPORT int GSV86_CALL GSV86actExt(int) {
    return dependency_answer();
}
#endif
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
