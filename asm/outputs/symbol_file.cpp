// The symbol file: the module name, then the absolute symbols by value.
#include "asm/outputs/symbol_file.h"

#include "asm/context.h"
#include "asm/outputs/listing_tables.h"

namespace tvx {

void WriteSymbolFile(Assembler& a) {
    OptionSwitches& opts = a.opts_;
    FileAccess& files = a.files_;
    SymbolTable& symbols = a.symbols_;
    std::string& module_name = a.module_name_;
    std::unique_ptr<host::File> file = files.OpenFile(opts.symbol_name, true, false);
    if (!file) {
        opts.s = false;
        return;
    }
    ChargeSymbolList(a);
    symbols.ExtractSymbols(0, *a.location_);
    symbols.SortSymbols(true);
    if (!module_name.empty()) {
        module_name[0] = static_cast<char>(static_cast<unsigned char>(module_name[0]) | 0x80);
        file->WriteText(Concat({"FFFF ", module_name, "\n"}));
    }
    for (const SymbolRecord* r : symbols.Extracted()) {
        if (!(r->flags & SymFixed) || (r->flags & SymRelocatable)) continue;
        std::string_view name = std::string_view(r->name).substr(0, 15);
        file->WriteText(Concat({FormatNumber(static_cast<uint32_t>(r->value), 16, 4), " ", name, "\n"}));
    }
    files.CloseFile(file, opts.symbol_name, false);
}

}  // namespace tvx
