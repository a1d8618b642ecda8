// The help, version and usage-error texts of tvdump.
#pragma once

#include <string_view>

namespace tvdump {

extern const std::string_view kHelpText;
extern const std::string_view kVersionText;
extern const std::string_view kTryHelp;

}  // namespace tvdump
