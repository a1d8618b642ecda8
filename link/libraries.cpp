// Library search: finds the next module that defines a label still undefined.
#include "link/context.h"

namespace tvk {

// Skips modules item by item from a module start; on success the reader stands at the
// needed module's start. Modules this library already gave are never taken again.
bool FindNeededModule(Context& ctx, objfmt::BitReader& bits, const std::string& file_name,
                      const std::unordered_set<uint32_t>& linked) {
    size_t candidate = bits.Tell();
    LinkItem item;
    for (;;) {
        if (ReadFoldedItem(ctx, bits, item) != objfmt::ReadStatus::Ok)
            FatalError(ctx, kNotProperRel, {file_name});
        if (item.kind != objfmt::ItemKind::Special) continue;
        switch (item.code) {
        case LinkItemCode::EntrySymbol:
        case LinkItemCode::DefineEntryPoint: {
            const Label* label = FindLabel(ctx, item.NameView());
            if (label && !label->defined() && !linked.count(static_cast<uint32_t>(candidate))) {
                bits.Seek(candidate);
                return true;
            }
            break;
        }
        case LinkItemCode::EndModule:
            candidate = bits.Tell();
            break;
        case LinkItemCode::EndFile:
            return false;
        default:
            break;
        }
    }
}

}  // namespace tvk
