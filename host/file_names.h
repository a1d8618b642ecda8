// The kit's file-name rules, [d:]filename[.ext], in one place for all three
// programs. Each program's difference is a named argument:
//
//   rule                 assembler          linker              librarian
//   device name          ends with a colon  colon not second    colon not second
//   extension            typed or derived   typed or forced     typed or replaced
//   bare drive "d:"      source name        first input name    "library"
//
// Names are text: double quotes are dropped, a drive is the colon in the second
// position, and the extension starts at the first "." of the last component (the
// text after the last '/' or '\'), so that host folders may hold dots.
#pragma once

#include <string>
#include <string_view>

namespace host {

// How a program tells a device name (used unchanged) from a file name, and where
// it looks for the colon that ends a drive.
enum class DeviceRule {
    // The first colon after the first character ends the name and is not the
    // second character (PRN:, CON:). The assembler's rule.
    EndsWithColon,
    // The first colon stands anywhere but in the second position. The linker's
    // and the librarian's rule.
    ColonNotSecond,
};

// Whether the typed extension survives.
enum class ExtensionRule {
    KeepTyped,  // the extension is added only to a name without one
    Replace,    // the name's own extension is cut off and this one put in its place
};

// Index where the last component of a name begins (after the last '/' or '\').
size_t LastComponent(std::string_view name);

// The text after the drive of a name: after its first colon as the rule finds
// it, or the whole name when it has none.
std::string_view WithoutDrive(std::string_view name, DeviceRule device);

// Builds a kit file name from a typed one. A bare drive "d:" takes
// `bare_drive_fill` after it and then gets the extension in place of the fill's
// own; a device name is returned as typed, without its quotes.
std::string KitFileName(std::string_view typed, std::string_view extension, ExtensionRule rule,
                        std::string_view bare_drive_fill, DeviceRule device);

}  // namespace host
