// Program entry of the alignment view.
#include "console_output.h"
#include "program.h"

int main(int argc, char** argv) {
    prepare_console_output();
    return run_program(argc, argv);
}
