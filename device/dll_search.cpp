#include "dll_search.h"

#ifdef _WIN32
#include <windows.h>

void restrict_dll_search() {
    // Present since Windows 8; on failure the classic search order stays, which is no worse than before.
    (void)SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32 | LOAD_LIBRARY_SEARCH_APPLICATION_DIR |
                                   LOAD_LIBRARY_SEARCH_USER_DIRS);
}

bool add_dll_search_directory(const std::filesystem::path& dir) {
    // The cookie is never handed back: the folder stays searched as long as the process runs.
    return AddDllDirectory(dir.c_str()) != nullptr;
}
#else
void restrict_dll_search() {}

bool add_dll_search_directory(const std::filesystem::path&) {
    return true;
}
#endif
