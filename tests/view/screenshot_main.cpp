// Renders the window headless with a typical bending and saves it as a PNG, for the documentation.
// Usage: view_screenshot <output.png>
#include "bending_view.h"
#include "bending_view_probe.h"
#include "docs_tool.h"
#include "event_loop.h"
#include "scripted_amplifier.h"
#include "view_fixture.h"

#include <QApplication>

#include <iostream>

int main(int argc, char** argv) {
    const std::optional<QString> output = docs_tool_start(argc, argv, "view_screenshot <output.png>");
    if (!output)
        return 2;
    QApplication app(argc, argv);

    Settings settings = test_settings();
    // Plane A: 2100/2130/1900/1880 (axial 2002.5, bending about 160, 8.0 %); plane B in class.
    script().reads.push_back(frame_read({2100, 2130, 1900, 1880, 2010, 2030, 1990, 1975}));
    BendingView view(settings, scripted_api());
    BendingViewProbe probe(view);
    probe.timer->stop();
    view.resize(960, 520);
    view.show();
    probe.update_view();
    run_pending_events();
    const bool saved = view.grab().save(*output);
    std::cout << "window " << view.width() << " x " << view.height()
              << (saved ? ", saved\n" : ", NOT saved\n");
    return saved ? 0 : 1;
}
