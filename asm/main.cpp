// The tvx6502 executable.
#include <string>
#include <vector>

#include "asm/assembler.h"

int main(int argc, char** argv) {
    host::Console console;
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    return tvx::Run(console, args);
}
