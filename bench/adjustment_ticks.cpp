// The live tick with the adjustment dialog never opened, opened and closed again, or open beside the
// window, for counting instructions per tick under callgrind: run it with two tick counts and divide
// the difference by the difference of the counts. Google Benchmark's timings of the same ticks are in
// tick_bench (BM_tick_adjustment_*).
// Usage: adjustment_ticks <never|closed|open> <ticks>
#include "adjustment_ticks.h"

#include <QApplication>

#include <cstdlib>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: adjustment_ticks <never|closed|open> <ticks>\n";
        return 2;
    }
    const std::string mode = argv[1];
    const long ticks = std::strtol(argv[2], nullptr, 10);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const auto state = mode == "open"     ? DialogState::open
                       : mode == "closed" ? DialogState::closed
                                          : DialogState::never;
    const auto window = make_adjustment_window(state);
    for (long i = 0; i < ticks; ++i)
        tick_and_paint(*window);
    std::cout << mode << " " << ticks << " ticks\n";
    return 0;
}
