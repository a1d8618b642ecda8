// The command line: the option table, its parser and the help text made from it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tvsim/context.h"

namespace tvsim {

// Reads the arguments into ctx.options; a wrong command line is a fatal message (status 2).
void ReadCommandLine(Context& ctx, const std::vector<std::string>& args);

// The text of --help, from the option table.
std::string HelpText();
// The line of --version.
std::string VersionText();

}  // namespace tvsim
