// What every kit program does first, before it opens anything: standard
// descriptors that cannot be taken by its files, and signals that end a run
// the way the kit's outputs expect.
#pragma once

#include <string>
#include <vector>

namespace host {

// Prepares the process for a run:
// - each of descriptors 0, 1 and 2 that is closed is opened on /dev/null, so
//   that no file the run opens takes its number and receives console text; it
//   is opened for reading only, so that a write to a console that was closed
//   still fails (EBADF) and takes the failed-write path;
// - SIGPIPE and SIGXFSZ are ignored, so that a write to a reader that went
//   away, or beyond the file size limit, fails (EPIPE, EFBIG) instead of
//   ending the run without a message;
// - SIGINT, SIGTERM and SIGHUP remove the temporaries the run holds and then
//   end it by the same signal (host/held_temporaries.h).
void PrepareProcess();

// The arguments after the program's name.
std::vector<std::string> CommandLine(int argc, char** argv);

}  // namespace host
