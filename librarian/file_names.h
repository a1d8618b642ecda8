// Kit file names: quotes dropped, drives, devices, default and forced extensions.
#pragma once

#include <string>
#include <string_view>

namespace tvr {

inline constexpr std::string_view kRelExtension = ".rel";
inline constexpr std::string_view kTemporaryExtension = ".$$$";
inline constexpr std::string_view kBackupExtension = ".bak";
inline constexpr std::string_view kCommandFileExtension = ".tvr";

// Returns the name with the extension added when it has none, or put in place
// of its own when `replace` is set. Device names are returned unchanged.
std::string FileNameWithExtension(std::string_view name, std::string_view extension,
                                  bool replace);

// The name a module without any ProgramName takes from the file it lies in:
// the last component of the file name up to its extension, at most 7 characters.
std::string ModuleNameFromFile(std::string_view file_name);

}  // namespace tvr
