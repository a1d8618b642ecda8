/*
 * Splits a REL stream into modules by decoding item after item until an EndFile stands where a
 * module would start. One reader carries the position through the whole scan, and each finished
 * module goes to a callback; the list form is the same scan with a collecting callback.
 */
#include "objfmt/module_scan.h"

#include "objfmt/item_reader.h"

namespace objfmt {

// Walks module after module: record the start, skip items up to EndModule, record the end.
ScanStatus ScanModulesEach(std::span<const uint8_t> file,
                           const std::function<void(ModuleBounds&)>& found) {
    BitReader bits(file);
    LinkItem item;
    // Kept across modules, so one without a ProgramName reports the name before it.
    std::string last_name;
    for (;;) {
        size_t start = bits.Tell();
        if (ReadItem(bits, item) != ReadStatus::Ok) return ScanStatus::Malformed;
        if (item.kind == ItemKind::Special && item.code == LinkItemCode::EndFile)
            return ScanStatus::Ok;
        bool named = false;
        // Looks first at the item read above, which already belongs to this module; an EndFile in
        // here is skipped like other items.
        for (;;) {
            if (item.kind == ItemKind::Special) {
                if (item.code == LinkItemCode::ProgramName) {
                    last_name.assign(item.name, item.count);
                    named = true;
                } else if (item.code == LinkItemCode::EndModule) {
                    break;
                }
            }
            if (ReadItem(bits, item) != ReadStatus::Ok) return ScanStatus::Malformed;
        }
        ModuleBounds m;
        m.start = static_cast<uint32_t>(start);
        // ReadItem has dropped the padding after EndModule, so this is a whole number of bytes.
        m.length = static_cast<uint32_t>(bits.Tell() - start);
        m.name = last_name;
        m.has_program_name = named;
        found(m);
    }
}

// Collects the modules of the scan in a list.
ScanStatus ScanModules(std::span<const uint8_t> file, std::vector<ModuleBounds>& modules) {
    return ScanModulesEach(file, [&modules](ModuleBounds& m) { modules.push_back(std::move(m)); });
}

}  // namespace objfmt
