#pragma once
// The main of the GUI test programs that need screens of a given size: Qt's headless platform with the
// screens a JSON description names, then the tests.

/// Runs the tests with one QApplication on the offscreen platform's screens of `screens_json` (its
/// "screens" array); with a null `screens_json`, on the platform the environment names. Returns the
/// tests' exit status, or 2 when the screens' description can't be written.
int run_tests_on_screens(int argc, char** argv, const char* screens_json);
