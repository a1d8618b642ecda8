// The tvdump executable: hands the command line to the tvdump library.
#include "host/console.h"
#include "host/process_setup.h"
#include "tvdump/dump.h"

// Runs tvdump on the command line and returns its exit status.
int main(int argc, char** argv) {
    host::PrepareProcess();  // before anything is opened
    host::Console console;
    return tvdump::Run(console, host::CommandLine(argc, argv));  // the run shell flushes the console
}
