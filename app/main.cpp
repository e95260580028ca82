// Program entry of the alignment view.
#include "program.h"

int main(int argc, char** argv) {
    return run_program(argc, argv);
}
