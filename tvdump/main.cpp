// The tvdump executable: hands the command line to the tvdump library.
#include <string>
#include <vector>

#include "host/console.h"
#include "tvdump/dump.h"

// Runs tvdump on the command line and returns its exit status.
int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    host::Console console;
    int status = tvdump::Run(console, args);
    console.Flush();
    return status;
}
