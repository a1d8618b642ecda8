// The symbol file: the module name, then the absolute symbols by value.
#include "asm/outputs/symbol_file.h"

#include <string_view>

#include "asm/context.h"
#include "asm/outputs/listing_tables.h"
#include "asm/text_format.h"

namespace tvx {

void WriteSymbolFile(Assembler& a) {
    const OptionSwitches& opts = a.opts_;
    FileAccess& files = a.files_;
    SymbolTable& symbols = a.symbols_;
    std::string module_name = a.module_name_;  // its first letter gets bit 7 here only
    std::unique_ptr<host::File> file = files.OpenFile(opts.symbol_name, true, false);
    if (!file) return;
    ChargeSymbolList(a);
    symbols.ExtractSymbols(0, *a.location_);
    symbols.SortSymbols(true);
    if (!module_name.empty()) {
        module_name[0] = static_cast<char>(static_cast<unsigned char>(module_name[0]) | 0x80);
        file->WriteText(Concat({"FFFF ", module_name, "\n"}));
    }
    // The lines are formatted straight into one block (with CR LF, as every
    // text line), written whenever it fills.
    static constexpr char kDigits[] = "0123456789ABCDEF";
    static constexpr size_t kNameMax = 15;
    char block[8192];
    size_t used = 0;
    for (const SymbolRecord* r : symbols.Extracted()) {
        if (!(r->flags & SymFixed) || (r->flags & SymRelocatable)) continue;
        if (used + 4 + 1 + 2 * kNameMax + 2 > sizeof block) {
            file->Write(block, used);
            used = 0;
        }
        uint32_t value = static_cast<uint32_t>(r->value);
        for (unsigned shift = 16; shift > 0;) {
            shift -= 4;
            block[used++] = kDigits[(value >> shift) & 0xF];
        }
        block[used++] = ' ';
        for (char c : std::string_view(r->name).substr(0, kNameMax)) {
            if (c == '\n') block[used++] = '\r';
            block[used++] = c;
        }
        block[used++] = '\r';
        block[used++] = '\n';
    }
    if (used > 0) file->Write(block, used);
    files.CloseFile(file, opts.symbol_name, false);
}

}  // namespace tvx
