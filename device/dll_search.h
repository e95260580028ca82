#pragma once
// Where the process looks for DLLs loaded by bare name, the amplifier library's own run-time loads
// included. On Windows: the system's folders, the program's folder and the folders added here, never
// the working directory or PATH. Elsewhere both calls do nothing.

#include <filesystem>

/// Restricts the process's default DLL search to the system folders, the program's folder and the
/// folders given to add_dll_search_directory. Called first thing at start-up, before any DLL is
/// loaded at run time. The DLLs the program itself imports are already loaded by then.
void restrict_dll_search();

/// Adds `dir` (absolute) to the folders that loads by bare name search from now on, for the rest of
/// the process. Returns false when the system refused it.
bool add_dll_search_directory(const std::filesystem::path& dir);
