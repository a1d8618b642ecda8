// The cross-reference file: a header with the segment sizes, then one line
// for every use and every definition of a symbol in the second pass.
#include "asm/assembler.h"

namespace tvx {
namespace {

// The segment mark after an address: ' for code, " for data, none for absolute.
std::string_view segment_mark(uint16_t flags) {
    if (flags & SymCode) return "'";
    if (flags & SymData) return "\"";
    return {};
}

}  // namespace

// Opens the cross-reference file and writes its header.
void Assembler::OpenXref() {
    if (!opts_.x) return;
    xref_file_ = files_.OpenFile(opts_.xref_name, true, false);
    if (!xref_file_) {
        opts_.x = false;
        return;
    }
    std::string_view module = std::string_view(module_name_).substr(0, 7);
    xref_file_->WriteText(Concat({"M ", module, "\t", FormatNumber(static_cast<uint32_t>(code_size_), 16, 4), "'\t",
                                   FormatNumber(static_cast<uint32_t>(data_size_), 16, 4), "\"\n"}));
}

// Records a use or the definition of a symbol: l/g for a local or public
// (or external) symbol, upper case for a definition.
void Assembler::RecordXref(SymbolRecord* symbol, uint32_t address, uint16_t segment_flags, bool definition) {
    if (!xref_file_ || !symbol || symbol == location_) return;
    char letter = (symbol->flags & (SymPublic | SymExternal)) ? 'g' : 'l';
    if (definition) letter = static_cast<char>(letter - 'a' + 'A');
    std::string_view name = std::string_view(symbol->name).substr(0, 6);
    xref_file_->WriteText(Concat({std::string_view(&letter, 1), " ", name, "\t", FormatNumber(address, 16, 4),
                                   segment_mark(segment_flags), "\n"}));
}

// Closes the cross-reference file; it has no trailer.
void Assembler::CloseXref() { files_.CloseFile(xref_file_, opts_.xref_name, false); }

}  // namespace tvx
