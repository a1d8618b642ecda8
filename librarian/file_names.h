// Kit file names: quotes dropped, drives, devices, default and forced extensions.
#pragma once

#include <string>
#include <string_view>

#include "host/file_names.h"

namespace tvr {

inline constexpr std::string_view kRelExtension = ".rel";
inline constexpr std::string_view kTemporaryExtension = ".$$$";
inline constexpr std::string_view kBackupExtension = ".bak";
inline constexpr std::string_view kCommandFileExtension = ".tvr";

// Returns the name with the extension added when it has none, or, with
// ExtensionRule::Replace, put in place of its own. Device names are returned
// unchanged; a bare drive names the file "library" on that drive.
std::string FileNameWithExtension(std::string_view name, std::string_view extension,
                                  host::ExtensionRule rule);

// The name a module without any ProgramName takes from the file it lies in:
// the last component of the file name up to its extension, at most 7 characters.
std::string ModuleNameFromFile(std::string_view file_name);

}  // namespace tvr
