// The run itself: the machine set up with its stops and devices, then run until
// something stops it, with sim65's hooks answered and the trace written on the way.
#pragma once

#include "tvsim/context.h"

namespace tvsim {

// The start, the watched addresses, the character devices and BRK's rule.
void PrepareMachine(Context& ctx);
// Creates --trace's file when it names one, and --memory's.
void OpenOutputs(Context& ctx);
// Runs until a stop; ctx.outcome says which.
void Simulate(Context& ctx);
// Completes the program's open files, the trace and the memory file; a file that
// could not be written is a failure.
void FinishOutputs(Context& ctx);

}  // namespace tvsim
