// --trace: one line per instruction, before it runs.
#pragma once

#include <string>
#include <string_view>

#include "tvsim/labels.h"
#include "tvsim/machine.h"

namespace tvsim {

// The flags of P as letters, upper case when set: "nv-BdIzc" for $34.
std::string FlagLetters(uint8_t p);

// The cycle count, the address with its label, the instruction with label
// operands, and the registers and flags:
// "        12  $0203 START+3       LDA COUNT,X          A=00 X=01 Y=00 S=FD P=nv-BdIzc"
std::string TraceLine(const Machine& m, const LabelTable& labels);
// The same line for something other than an instruction at the PC ("sim65 hook write").
std::string TraceLine(const Machine& m, const LabelTable& labels, std::string_view what);

}  // namespace tvsim
