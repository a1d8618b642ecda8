// The command line of tvdump.
#pragma once

#include <string>
#include <vector>

#include "tvdump/context.h"

namespace tvdump {

// Fills ctx.options from the arguments; false (after a message) on a usage error.
bool ParseOptions(Context& ctx, const std::vector<std::string>& args);

// The name of a REL input: ".rel" is added when the last part of the name has no extension.
std::string RelFileName(const std::string& name);

}  // namespace tvdump
