// The test runner of every GUI test: one application object for the whole process, headless unless
// the environment names a platform, and a watchdog so that a modal box nobody expected can't hang it.
#include "modal_boxes.h"

#include <QApplication>
#include <QStandardPaths>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The history's index and any other local data of a test stay out of the user's own folders.
    QStandardPaths::setTestModeEnabled(true);
    ::testing::InitGoogleTest(&argc, argv);
    install_modal_watchdog();
    return RUN_ALL_TESTS();
}
