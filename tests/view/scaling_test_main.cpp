// The runner of the display-scaling tests: the headless platform with two screens side by side, the
// second at 150 % of the first, so that a window can be moved to a screen with another pixel ratio.
// QT_SCALE_FACTOR in the environment scales both screens further, as a scaled desktop does.
#include "screens_test_main.h"

int main(int argc, char** argv) {
    return run_tests_on_screens(argc, argv, R"({"screens": [
  {"name": "usual", "x": 0, "y": 0, "width": 1600, "height": 1000, "logicalDpi": 96},
  {"name": "dense", "x": 1600, "y": 0, "width": 2400, "height": 1500, "logicalDpi": 144}
]})");
}
