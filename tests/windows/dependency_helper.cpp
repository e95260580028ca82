// A DLL that an amplifier library depends on. Copies are built that answer differently, so a test
// sees which one the loader took: the one beside the library, or one elsewhere. A copy built without
// an answer lacks the entry point the library imports.
#ifdef DEPENDENCY_ANSWER
extern "C" __declspec(dllexport) int dependency_answer() {
    return DEPENDENCY_ANSWER;
}
#else
extern "C" __declspec(dllexport) int another_entry_point() {
    return 0;
}
#endif
