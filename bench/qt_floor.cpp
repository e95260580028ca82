// What Qt itself costs for a window like the program's: a window of the same size with a 10 ms timer,
// either empty or with one label whose two lines change 50 times a second (as often as the program's
// text boxes change: the simulated amplifier delivers 50 frames a second). Run on an X server by
// x11_run beside the program, it gives the floor under the program's own figures.
//
// Usage: qt_floor [--label]   (quits on SIGINT, as the program does)
#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>
#include <cstring>

namespace {
constexpr int WINDOW_WIDTH = 960; // the program's window
constexpr int WINDOW_HEIGHT = 520;
constexpr int REFRESH_MS = 10;
constexpr int TICKS_PER_TEXT = 2; // a new text every 20 ms: 50 a second
} // namespace

int main(int argc, char** argv) {
    const bool with_label = argc == 2 && std::strcmp(argv[1], "--label") == 0;
    if (argc > 2 || (argc == 2 && !with_label)) {
        std::fprintf(stderr, "usage: qt_floor [--label]\n");
        return 2;
    }
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Qt floor"));
    window.resize(WINDOW_WIDTH, WINDOW_HEIGHT);
    QLabel* label = nullptr;
    if (with_label) {
        auto* layout = new QVBoxLayout(&window);
        label = new QLabel;
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        layout->addWidget(label);
    }
    long ticks = 0;
    QTimer timer;
    timer.setInterval(REFRESH_MS);
    QObject::connect(&timer, &QTimer::timeout, [&ticks, label] {
        ++ticks;
        if (label == nullptr || ticks % TICKS_PER_TEXT != 0)
            return;
        const long n = ticks / TICKS_PER_TEXT;
        label->setText(QStringLiteral("axial strain = %1\nbending = %2")
                           .arg(static_cast<double>(n % 1000) * 1.37, 0, 'g', 6)
                           .arg(static_cast<double>(n % 997) * 0.0713, 0, 'g', 6));
    });
    timer.start();
    window.show();
    return QApplication::exec();
}
