# The Windows build's programs run under Wine (Debian's wine64) for CTest and for listing the tests:
# a Wine prefix of the build's own, the Qt and compiler runtime DLLs on Wine's search path, and Qt's
# `windows` platform plugin, which needs an X display (Xvfb in the test command). Qt's `offscreen`
# and `minimal` plugins hang at quit under Wine.
find_program(ALIGNMENT_WINE64 wine64 PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(NOT ALIGNMENT_WINE64)
  message(STATUS "wine64 not found: the Windows tests are built but cannot run here")
  return()
endif()

# Folders of the DLLs every program of this build needs: Qt's, and the compiler's runtime.
get_target_property(qt_core_dll Qt6::Core IMPORTED_LOCATION_RELEASE)
get_filename_component(qt_bin_dir "${qt_core_dll}" DIRECTORY)
set(runtime_dirs "${qt_bin_dir}")
foreach(dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
                  OUTPUT_VARIABLE dll_path OUTPUT_STRIP_TRAILING_WHITESPACE)
  get_filename_component(dll_path "${dll_path}" REALPATH)
  get_filename_component(dll_dir "${dll_path}" DIRECTORY)
  list(APPEND runtime_dirs "${dll_dir}")
endforeach()
list(REMOVE_DUPLICATES runtime_dirs)
# Wine sees the Linux file system as drive Z:.
set(ALIGNMENT_WINEPATH "")
foreach(dir IN LISTS runtime_dirs)
  string(REPLACE "/" "\\" dir "Z:${dir}")
  string(APPEND ALIGNMENT_WINEPATH "${dir};")
endforeach()
set(ALIGNMENT_WINEPREFIX "${CMAKE_BINARY_DIR}/wineprefix")
# Where the runner notes each program it had to run a second time, and each whose output a process it
# left behind held open (scripts/windows-test.sh reports both).
set(ALIGNMENT_SECOND_RUNS_LOG "${CMAKE_BINARY_DIR}/wine_second_runs.log")
set(ALIGNMENT_WINE_NOTES_LOG "${CMAKE_BINARY_DIR}/wine_held_outputs.log")
# The session the test stage runs the suite in (wine_session.sh), and the program that holds it open
# (built in tests/windows/).
set(ALIGNMENT_WINE_SESSION "${CMAKE_BINARY_DIR}/wine_session.sh")
set(ALIGNMENT_DESKTOP_HOLDER_DIR "${CMAKE_BINARY_DIR}/tests/windows")
set(ALIGNMENT_DESKTOP_HOLDER "${ALIGNMENT_DESKTOP_HOLDER_DIR}/wine_desktop_holder.exe")
configure_file(${CMAKE_CURRENT_LIST_DIR}/wine_session.sh.in ${ALIGNMENT_WINE_SESSION}
               FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                WORLD_READ WORLD_EXECUTE @ONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/wine_run.sh.in ${CMAKE_BINARY_DIR}/wine_run.sh
               FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                WORLD_READ WORLD_EXECUTE @ONLY)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/wine_run.sh)
# The tests are listed by running each test program under Wine when CTest starts, not after building.
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)
