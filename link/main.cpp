// The tvk executable: hands the command line to the linker library.
#include "host/console.h"
#include "host/process_setup.h"
#include "link/linker.h"

// Links the command line's files and returns the linker's exit status.
int main(int argc, char** argv) {
    host::PrepareProcess();  // before anything is opened
    host::Console console;
    return tvk::Run(console, host::CommandLine(argc, argv));  // the run shell flushes the console
}
