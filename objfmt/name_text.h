// Names read from REL files as the programs show them: a crafted name may hold
// any byte, and none of them may reach a terminal or a text line raw.
#pragma once

#include <string>
#include <string_view>

namespace objfmt {

// Which bytes of a name are shown as "\xNN" (the backslash is always "\\", so
// that a shown "\x1B" stands for one byte).
enum class NameEscapes {
    // The control bytes (below 0x20, and 0x7F): what the console and the
    // reports show, so that bytes above 0x7F of a name in UTF-8 stay as they are.
    Controls,
    // Every byte that is not a printable ASCII character other than the blank:
    // a name as one plain word (tvdump's text).
    AllButGraphic,
};

// The name with the chosen bytes escaped.
std::string ShownName(std::string_view name, NameEscapes escapes = NameEscapes::Controls);

}  // namespace objfmt
