#include "screens_test_main.h"

#include "modal_boxes.h"

#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

int run_tests_on_screens(int argc, char** argv, const char* screens_json) {
    const QString previous_dir = QDir::currentPath();
    QTemporaryDir dir;
    if (screens_json != nullptr) {
        // The platform's arguments are separated by colons, which a Windows drive letter would split:
        // the screens' file is named relative to the working directory.
        QFile screens(dir.filePath(QStringLiteral("screens.json")));
        if (!dir.isValid() || !screens.open(QIODevice::WriteOnly) ||
            screens.write(screens_json, static_cast<qint64>(std::strlen(screens_json))) < 0) {
            std::fprintf(stderr, "cannot write the screens' description to %s\n", qPrintable(dir.path()));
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
