// The tvsim executable: hands the command line to the simulator library.
#include "host/console.h"
#include "host/process_setup.h"
#include "tvsim/tvsim.h"

// Runs the command line's program and returns the simulator's exit status.
int main(int argc, char** argv) {
    host::PrepareProcess();  // before anything is opened
    host::Console console;
    int status = tvsim::Run(console, host::CommandLine(argc, argv));
    console.Flush();
    return status;
}
