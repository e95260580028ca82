// Program entry of the alignment view.
#include "console_output.h"
#include "dll_search.h"
#include "program.h"

int main(int argc, char** argv) {
    restrict_dll_search(); // before anything loads a DLL at run time
    prepare_console_output();
    return run_program(argc, argv);
}
