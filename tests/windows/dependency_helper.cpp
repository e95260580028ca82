// A DLL that an amplifier library depends on. Two copies are built that answer differently, so a test
// sees which one the loader took: the one beside the library, or one elsewhere.
extern "C" __declspec(dllexport) int dependency_answer() {
    return DEPENDENCY_ANSWER;
}
