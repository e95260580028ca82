// A fixed number of refresh ticks of the live window, for counting instructions from outside: under
// callgrind, the instructions of N ticks are those of a run of N + M ticks less those of a run of M, over
// N, so start-up and the first paint drop out. Headless unless QT_QPA_PLATFORM says otherwise;
// QT_SCALE_FACTOR sets the display scale as for the program.
//
// Usage: tick_count TICKS [--fixed-range]   (the range moves on every tick unless --fixed-range)
#include "live_tick.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    const int ticks = argc >= 2 ? std::atoi(argv[1]) : -1;
    const bool fixed_range = argc == 3 && std::strcmp(argv[2], "--fixed-range") == 0;
    if (ticks < 0 || argc > 3 || (argc == 3 && !fixed_range)) {
        std::fprintf(stderr, "usage: tick_count TICKS [--fixed-range]\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const auto window = make_live_window(!fixed_range);
    for (int i = 0; i < ticks; ++i)
        tick_and_paint(*window);
    std::printf("tick_count ticks %d paints %ld ratio %g\n", ticks, window->counter.total(),
                window->view->devicePixelRatioF());
    return 0;
}
