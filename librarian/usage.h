// The banner and the usage text of TVR.
#pragma once

#include "host/console.h"

namespace tvr {

// Prints the two banner lines on the standard output.
void PrintBanner(host::Console& console);
// Prints the usage text on the standard error.
void PrintUsage(host::Console& console);

}  // namespace tvr
