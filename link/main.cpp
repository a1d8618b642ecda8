// The tvk executable: hands the command line to the linker library.
#include <string>
#include <vector>

#include "host/console.h"
#include "link/linker.h"

// Links the command line's files and returns the linker's exit status.
int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    host::Console console;
    int status = tvk::Run(console, args);
    console.Flush();
    return status;
}
