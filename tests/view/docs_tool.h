#pragma once
// What the documentation's picture tools share (view_screenshot, adjustment_screenshot,
// report_figures): their start, before the application object, and waiting out a zero or capture.

#include "event_loop.h"
#include "plot_defaults.h"
#include "run_session.h"

#include <QByteArray>
#include <QFileInfo>
#include <QString>

#include <iostream>
#include <optional>
#include <stdexcept>

/// The output named on the command line as an absolute path, with the offscreen platform unless
/// another is asked for and the plots' colours for white paper; nothing, after printing `usage`, when
/// none is named.
inline std::optional<QString> docs_tool_start(int argc, char** argv, const char* usage) {
    if (argc < 2) {
        std::cerr << "usage: " << usage << "\n";
        return std::nullopt;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    plot::set_defaults({Qt::white, Qt::black, true});
    return QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();
}

/// Runs the events until the run's zero or capture has ended; throws after 20 s.
inline void wait_until_idle(const RunSession& session) {
    if (!run_events_until([&] { return session.run().averaging() == VerificationRun::Averaging::none; },
                          20000))
        throw std::runtime_error("a zero or capture did not end");
}
