// The tvr executable: hands the command line to the librarian.
#include "host/process_setup.h"
#include "librarian/librarian.h"

// Runs the librarian on the process's console.
int main(int argc, char** argv) {
    host::PrepareProcess();  // before anything is opened
    host::Console console;
    return tvr::Run(console, host::CommandLine(argc, argv));  // the run shell flushes the console
}
