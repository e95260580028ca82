// A helper process for the index test: a second instance of the program on the same PC opening the
// history. It waits for a line on its standard input, so that two of it sync at the same moment, syncs
// the index `database` of the history folder `root`, and prints the number of runs it lists, then its
// note and its error, a line each.
#include "history_index.h"
#include "qt_path.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 3)
        return 2;
    std::string go;
    std::getline(std::cin, go);
    HistoryIndex index(fs_path(args[1]), fs_path(args[2]));
    const IndexSync sync = index.sync();
    std::printf("%zu\n%s\n%s\n", index.runs().size(), sync.note.c_str(), sync.error.c_str());
    return sync.ok ? 0 : 1;
}
