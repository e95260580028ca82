// The runner of the laptop-screen tests: one screen of 1366 x 768 device pixels at 125 %
// (QT_SCALE_FACTOR=1.25 unless the environment names another scale), a lab laptop's usual setting:
// 1093 x 614 logical pixels. Headless on a screen of that size, also under Wine; in real X windows when
// the environment names the xcb platform (under Xvfb, on a screen of the same size).
#include "screens_test_main.h"

#include <QByteArray>
#include <QtGlobal>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_SCALE_FACTOR"))
        qputenv("QT_SCALE_FACTOR", "1.25");
    const bool real_x_windows = qgetenv("QT_QPA_PLATFORM") == "xcb";
    return run_tests_on_screens(argc, argv, real_x_windows ? nullptr : R"({"screens": [
  {"name": "laptop", "x": 0, "y": 0, "width": 1366, "height": 768, "logicalDpi": 96}
]})");
}
