// The runner of the display-scaling tests: the headless platform with two screens side by side, the
// second at 150 % of the first, so that a window can be moved to a screen with another pixel ratio.
// QT_SCALE_FACTOR in the environment scales both screens further, as a scaled desktop does.
#include "modal_boxes.h"

#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>

int main(int argc, char** argv) {
    // The platform's arguments are separated by colons, which a Windows drive letter would split: the
    // screens' file is named relative to the working directory.
    const QString previous_dir = QDir::currentPath();
    QTemporaryDir dir;
    QFile screens(dir.filePath(QStringLiteral("screens.json")));
    if (!dir.isValid() || !screens.open(QIODevice::WriteOnly) || screens.write(R"({"screens": [
  {"name": "usual", "x": 0, "y": 0, "width": 1600, "height": 1000, "logicalDpi": 96},
  {"name": "dense", "x": 1600, "y": 0, "width": 2400, "height": 1500, "logicalDpi": 144}
]})") < 0) {
        std::fprintf(stderr, "cannot write the screens' description to %s\n", qPrintable(dir.path()));
        return 2;
    }
    screens.close();
    QDir::setCurrent(dir.path());
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=screens.json");
    QApplication app(argc, argv);
    QDir::setCurrent(previous_dir);
    ::testing::InitGoogleTest(&argc, argv);
    install_modal_watchdog();
    return RUN_ALL_TESTS();
}
