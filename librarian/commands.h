// The command loop: switches and the names given to them, strictly left to right.
#pragma once

#include "librarian/context.h"

namespace tvr {

// Reads and carries out every command of the arguments and command files.
void CarryOutCommands(Librarian& lib);

}  // namespace tvr
