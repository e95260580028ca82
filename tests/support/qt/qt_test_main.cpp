// The test runner of every GUI test: one application object for the whole process, headless unless
// the environment names a platform, and a watchdog so that a modal box nobody expected can't hang it.
#include "modal_boxes.h"

#include <QApplication>
#include <QThreadPool>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    install_modal_watchdog();
    const int status = RUN_ALL_TESTS();
    // The raster engine's worker threads (Qt's global thread pool) end here, not while the process
    // exits: LeakSanitizer's check at exit stops every thread, and one that is just ending can crash it
    // ("Tracer caught signal 11").
    QThreadPool::globalInstance()->waitForDone();
    return status;
}
