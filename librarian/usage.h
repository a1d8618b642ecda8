// The banner and the usage text of TVR.
#pragma once

#include "host/console.h"

namespace tvr {

// Prints the two banner lines on the standard output.
void print_banner(host::Console& console);
// Prints the usage text on the standard error.
void print_usage(host::Console& console);

}  // namespace tvr
