// The tables at the end of the listing, and the listing's end in the run.
#include "asm/outputs/listing_tables.h"

#include <algorithm>
#include <string>

#include "asm/context.h"
#include "asm/outputs/listing.h"
#include "asm/text_format.h"

namespace tvx {
namespace {

// Writes the extracted list in three columns of 23 characters: macro names
// alone, symbols with a type letter and their value. Each entry with the
// blanks before it is listed as one text.
void ListSymbolColumns(Listing& listing, const std::vector<SymbolRecord*>& records, bool macro_form) {
    constexpr std::string_view kBlanks = "                      ";  // 22
    std::string entry;
    size_t written = 0;
    for (const SymbolRecord* r : records) {
        entry.clear();
        // Blanks to the next column; a line break at the page's width ends them.
        const unsigned column = listing.Column(), width = listing.PageWidth();
        const unsigned pad = (23 - column % 23) % 23;
        entry.append(kBlanks.substr(0, std::min(pad, width > column ? width - column : 1u)));
        std::string_view name = std::string_view(r->name).substr(0, 15);
        if (macro_form) {
            entry.append("       ");
        } else {
            const uint16_t f = r->flags;
            const char type = (f & SymUndefined) ? 'U' : (f & SymExternal) ? 'X' : (f & SymData) ? 'D' : (f & SymCode) ? 'C' : ' ';
            const uint32_t value = (f & SymExternal) ? 0 : static_cast<uint32_t>(r->value);
            entry.push_back(type);
            entry.push_back(' ');
            entry.append(FormatNumber(value, 16, 4));
            entry.push_back(' ');
        }
        entry.append(name);
        ++written;
        if (written % 3 == 0 || written == records.size()) entry.push_back('\n');
        listing.ListText(entry, false);
    }
    listing.ListChar('\n', false);
}

}  // namespace

void ListTables(Listing& listing, SymbolTable& symbols, SymbolRecord& location) {
    symbols.ExtractSymbols(SymMacro, location);
    const bool macros = !symbols.Extracted().empty();
    if (macros) {
        listing.NewPage();
        listing.ListText("     Macros:\n\n", false);
        symbols.SortSymbols(false);
        ListSymbolColumns(listing, symbols.Extracted(), true);
    }
    symbols.ExtractSymbols(0, location);
    if (symbols.Extracted().empty()) return;
    if (macros) {
        listing.ListText("\n\n     Symbols:\n\n", false);
    } else {
        listing.NewPage();
    }
    symbols.SortSymbols(false);
    ListSymbolColumns(listing, symbols.Extracted(), false);
}

void FinishListing(Assembler& a) {
    a.listing_->ListErrorCount();
    if (a.listing_->Wanted() && a.listing_->On()) {
        ChargeSymbolList(a);
        ListTables(*a.listing_, a.symbols_, *a.location_);
    }
    a.listing_->Close();
}

void ChargeSymbolList(Assembler& a) {
    if (a.symbol_list_charged_) return;
    a.symbol_list_charged_ = true;
    a.budget_.ChargeHeap(2 * sizeof(SymbolRecord*) * a.symbols_.RecordCount(), true);
}

}  // namespace tvx
