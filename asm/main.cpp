// The tvx6502 executable.
#include "asm/assembler.h"
#include "host/process_setup.h"

int main(int argc, char** argv) {
    host::PrepareProcess();  // before anything is opened
    host::Console console;
    return tvx::Run(console, host::CommandLine(argc, argv));
}
