// The runner of the laptop-screen tests: one screen of 1366 x 768 device pixels at 125 %
// (QT_SCALE_FACTOR=1.25 unless the environment names another scale), a lab laptop's usual setting:
// 1093 x 614 logical pixels. Headless on a screen of that size, also under Wine; in real X windows when
// the environment names the xcb platform (under Xvfb, on a screen of the same size).
#include "modal_boxes.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>

int main(int argc, char** argv) {
    QTemporaryDir dir;
    const QString previous_dir = QDir::currentPath();
    if (qEnvironmentVariableIsEmpty("QT_SCALE_FACTOR"))
        qputenv("QT_SCALE_FACTOR", "1.25");
    if (qgetenv("QT_QPA_PLATFORM") != "xcb") {
        // The platform's arguments are separated by colons, which a Windows drive letter would split:
        // the screen's file is named relative to the working directory.
        QFile screens(dir.filePath(QStringLiteral("screens.json")));
        if (!dir.isValid() || !screens.open(QIODevice::WriteOnly) || screens.write(R"({"screens": [
  {"name": "laptop", "x": 0, "y": 0, "width": 1366, "height": 768, "logicalDpi": 96}
]})") < 0) {
            std::fprintf(stderr, "cannot write the screen's description to %s\n", qPrintable(dir.path()));
            return 2;
        }
        screens.close();
        QDir::setCurrent(dir.path());
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=screens.json");
    }
    QApplication app(argc, argv);
    QDir::setCurrent(previous_dir);
    ::testing::InitGoogleTest(&argc, argv);
    install_modal_watchdog();
    return RUN_ALL_TESTS();
}
