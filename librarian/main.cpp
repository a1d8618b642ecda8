// The tvr executable: hands the command line to the librarian.
#include <string>
#include <vector>

#include "librarian/librarian.h"

// Runs the librarian on the process's console.
int main(int argc, char** argv) {
    host::Console console;
    std::vector<std::string> args(argv + 1, argv + argc);
    int status = tvr::Run(console, args);
    console.Flush();
    return status;
}
