// The tvk executable: hands the command line to the linker library.
#include <string>
#include <vector>

#include "host/console.h"
#include "link/linker.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    host::Console console;
    int status = tvk::run(console, args);
    console.flush();
    return status;
}
