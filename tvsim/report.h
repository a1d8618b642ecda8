// The end of a run: the assertions checked, then why and where it stopped, the
// counts and the final state as JSON, and the exit status.
#pragma once

#include <string>

#include "tvsim/context.h"

namespace tvsim {

// Checks every --expect on the final state; a failure line for each that fails.
void CheckExpectations(Context& ctx);
// The stop's message when the run failed, the failure lines, --cycles and --json; sets ctx.status.
void ReportOutcome(Context& ctx);
// The final state as one JSON object (without the line end).
std::string FinalStateJson(const Context& ctx);

}  // namespace tvsim
