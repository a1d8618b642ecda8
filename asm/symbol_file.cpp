// The symbol file: the module name, then the absolute symbols by value.
#include "asm/assembler.h"

namespace tvx {

// Writes the symbol file; it reuses the list the listing extracted and
// sorted by name, so symbols of equal value stay in name order.
void Assembler::WriteSymbolFile() {
    std::unique_ptr<host::File> file = files_.OpenFile(opts_.symbol_name, true, false);
    if (!file) {
        opts_.s = false;
        return;
    }
    ChargeSymbolList();
    symbols_.ExtractSymbols(0, *location_);
    symbols_.SortSymbols(true);
    if (!module_name_.empty()) {
        module_name_[0] = static_cast<char>(static_cast<unsigned char>(module_name_[0]) | 0x80);
        file->WriteText(Concat({"FFFF ", module_name_, "\n"}));
    }
    for (const SymbolRecord* r : symbols_.Extracted()) {
        if (!(r->flags & SymFixed) || (r->flags & SymRelocatable)) continue;
        std::string_view name = std::string_view(r->name).substr(0, 15);
        file->WriteText(Concat({FormatNumber(static_cast<uint32_t>(r->value), 16, 4), " ", name, "\n"}));
    }
    files_.CloseFile(file, opts_.symbol_name, false);
}

}  // namespace tvx
