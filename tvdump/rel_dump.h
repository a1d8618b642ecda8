// The REL modes of tvdump: the modules of each file, their items, or a summary.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "tvdump/context.h"
#include "tvdump/module_output.h"

namespace tvdump {

// Shows every file named in ctx.options, in the mode the options choose.
void DumpRelFiles(Context& ctx);

// Shows the modules of one file's bytes on out; false when the file is malformed.
bool DumpRelBytes(Context& ctx, ModuleOutput& out, const std::string& name, std::span<const uint8_t> bytes);

}  // namespace tvdump
