// The scanning pass: decides what is linked and builds the labels, blocks, spaces and totals.
#include <algorithm>

#include "link/context.h"

namespace tvk {
namespace {

// What the scanning pass keeps while it reads one module.
struct ModuleScan {
    ModuleEntry entry;
    size_t index = 0;  // the module's place in the module list once it is appended
    uint16_t lc = 0;
    AddressType lc_type = AddressType::CodeRelative;
    CommonBlock* block = nullptr;
    bool seen_name = false, seen_program_size = false, seen_data_size = false, seen_item = false;
};

// Mask bit of the segment a location counter type names.
uint16_t SegmentBit(AddressType type, const CommonBlock* block) {
    switch (type) {
    case AddressType::Absolute: return kMaskAseg;
    case AddressType::CodeRelative: return kMaskCseg;
    case AddressType::DataRelative: return kMaskDseg;
    case AddressType::CommonRelative: break;
    }
    switch (block->kind) {
    case SegmentKind::BIT: return kMaskBit;
    case SegmentKind::DATA: return kMaskData;
    case SegmentKind::IDATA: return kMaskIdata;
    default: return kMaskCommon;
    }
}

// Name of the module that defined a label first (it may be the module being read).
std::string_view DefiningModuleName(const Context& ctx, const Label& label, const ModuleScan& scan) {
    if (label.module < 0) return {};
    size_t index = static_cast<size_t>(label.module);
    return index < ctx.modules.size() ? std::string_view(ctx.modules[index].name)
                                      : std::string_view(scan.entry.name);
}

// Gives a label (or the start record) its value, type and block from an address field.
void SetDefinition(Context& ctx, Label& label, const LinkItem& item, ModuleScan& scan,
                    const std::string& file) {
    label.value = item.value;
    label.type = item.type;
    label.module = static_cast<int>(scan.index);
    if (item.type == AddressType::CommonRelative) {
        if (!scan.block) FatalError(ctx, kNotProperRel, {file});
        label.block = scan.block;
        if (scan.block->kind != SegmentKind::COMMON) label.value = uint16_t(label.value + scan.block->base);
    }
}

// Ends the ASEG run: the extent covers the location counter.
void CloseAsegRun(ModuleScan& scan) {
    if (scan.lc_type != AddressType::Absolute) return;
    uint16_t extent = uint16_t(scan.lc - scan.entry.aseg_low);
    if (extent > scan.entry.aseg_extent) scan.entry.aseg_extent = extent;
}

// Moves the location counter, widening the module's ASEG range and kind mask.
void SetLocationCounter(Context& ctx, ModuleScan& scan, const LinkItem& item,
                        const std::string& file) {
    CloseAsegRun(scan);
    scan.lc_type = item.type;
    scan.lc = item.value;
    ModuleEntry& m = scan.entry;
    if (item.type == AddressType::Absolute && (!(m.mask & kMaskAseg) || item.value < m.aseg_low)) {
        if (m.mask & kMaskAseg) m.aseg_extent = uint16_t(m.aseg_extent + (m.aseg_low - item.value));
        m.aseg_low = item.value;
    }
    if (item.type == AddressType::CommonRelative && !scan.block)
        FatalError(ctx, kNotProperRel, {file});
    m.mask |= SegmentBit(item.type, scan.block);
}

// Merges the module's ASEG range into the global one, so that it covers both ranges.
void MergeAsegRange(Context& ctx, const ModuleEntry& m) {
    if (!(m.mask & kMaskAseg)) return;
    if (!(ctx.mask & kMaskAseg)) {
        ctx.aseg_low = m.aseg_low;
        ctx.aseg_extent = m.aseg_extent;
        return;
    }
    // Ends are computed beyond 16 bits: a module below the global low must widen the
    // range downwards, not wrap its upper end around.
    uint32_t low = std::min(ctx.aseg_low, m.aseg_low);
    uint32_t end = std::max(uint32_t(ctx.aseg_low) + ctx.aseg_extent, uint32_t(m.aseg_low) + m.aseg_extent);
    ctx.aseg_low = uint16_t(low);
    ctx.aseg_extent = uint16_t(end - low);
}

// Closes the module at EndModule: ranges, start address and the module list.
void EndModule(Context& ctx, ModuleScan& scan, const LinkItem& item, const std::string& file) {
    CloseAsegRun(scan);
    MergeAsegRange(ctx, scan.entry);
    ctx.mask |= scan.entry.mask;
    if (item.type != AddressType::Absolute || item.value != 0) {
        if (!ctx.start) {
            ctx.heap.ChargeHeap(sizeof(Label));
            ctx.start = std::make_unique<Label>();
            SetDefinition(ctx, *ctx.start, item, scan, file);
            ctx.start->flags = kLabelDefined;
        } else {
            ReportMultipleDefinition(ctx, *ctx.start, DefiningModuleName(ctx, *ctx.start, scan),
                                     scan.entry.name, true);
            ctx.start->flags |= kLabelMultiply;
        }
    }
    if (!scan.seen_name) FatalError(ctx, kNotProperRel, {file});
    ctx.heap.ChargeHeap(sizeof(ModuleEntry) + scan.entry.name.size());
    ReserveOneMore(ctx, ctx.modules);
    ctx.modules.push_back(std::move(scan.entry));
}

// Handles DefineEntryPoint: defines the label, or reports it defined again.
void DefineEntryPoint(Context& ctx, ModuleScan& scan, const LinkItem& item, const std::string& file) {
    Label& label = FindOrCreateLabel(ctx, item.NameView());
    if (label.defined()) {
        ReportMultipleDefinition(ctx, label, DefiningModuleName(ctx, label, scan),
                                 scan.entry.name, false);
        label.flags |= kLabelMultiply;
        return;
    }
    SetDefinition(ctx, label, item, scan, file);
    if (label.flags == 0) --ctx.undefined_labels;
    label.flags |= kLabelDefined;
}

// Handles DefineCommonSize: an ordinary block keeps its largest size, a space sums its parts.
void DefineCommonSize(Context& ctx, ModuleScan& scan, const LinkItem& item) {
    CommonBlock& block = FindOrCreateCommonBlock(ctx, item.NameView(), scan.block);
    scan.block = &block;
    if (block.first_module < 0) block.first_module = static_cast<int>(scan.index);
    if (block.kind != SegmentKind::COMMON) {
        block.base = block.size;
        // A space whose parts add up past 16 bits would wrap onto its own start.
        if (uint32_t(block.size) + item.value > 0xFFFF) FatalError(ctx, kBeyondMemory, {block.name});
        block.size = uint16_t(block.size + item.value);
    } else if (item.value > block.size) {
        block.size = item.value;
    }
}

}  // namespace

// Reads one module from the byte boundary where bits stands; false when EndFile ends the file.
bool ReadScannedModule(Context& ctx, objfmt::BitReader& bits, size_t file) {
    const std::string file_name = ctx.inputs[file].name;
    ModuleScan scan;
    scan.entry.start = static_cast<uint32_t>(bits.Tell());
    scan.entry.file = file;
    scan.index = ctx.modules.size();
    LinkItem item;
    for (;;) {
        if (ReadFoldedItem(ctx, bits, item) != objfmt::ReadStatus::Ok)
            FatalError(ctx, kNotProperRel, {file_name});
        if (item.kind == objfmt::ItemKind::AbsoluteByte) {
            scan.lc = uint16_t(scan.lc + 1);
        } else if (item.kind == objfmt::ItemKind::RelocatableWord) {
            scan.lc = uint16_t(scan.lc + 2);
        } else {
            switch (item.code) {
            case LinkItemCode::EntrySymbol:
            case LinkItemCode::ChainExternal:
                FindOrCreateLabel(ctx, item.NameView());
                break;
            case LinkItemCode::SelectCommonBlock:
                scan.block = &FindOrCreateCommonBlock(ctx, item.NameView(), scan.block);
                break;
            case LinkItemCode::ProgramName:
                if (scan.seen_name) FatalError(ctx, kNotProperRel, {file_name});
                scan.seen_name = true;
                scan.entry.name = std::string(item.NameView());
                break;
            case LinkItemCode::RequestLibrarySearch:
                if (ctx.options.lib_requests) AddInputFile(ctx, item.NameView(), InputKind::Library);
                break;
            case LinkItemCode::ExtensionItem:
                if (item.name[0] == '5') FatalError(ctx, kUnimplementedItem, {file_name});
                break;
            case LinkItemCode::DefineCommonSize:
                DefineCommonSize(ctx, scan, item);
                break;
            case LinkItemCode::DefineEntryPoint:
                DefineEntryPoint(ctx, scan, item, file_name);
                break;
            case LinkItemCode::ExternalMinusOffset:
            case LinkItemCode::ExternalPlusOffset:
            case LinkItemCode::ChainAddress:
                break;
            case LinkItemCode::DefineDataSize:
                if (scan.seen_data_size) FatalError(ctx, kNotProperRel, {file_name});
                scan.seen_data_size = true;
                scan.entry.dseg_size = item.value;
                ctx.total_dseg = uint16_t(ctx.total_dseg + item.value);
                break;
            case LinkItemCode::DefineProgramSize:
                if (scan.seen_program_size) FatalError(ctx, kNotProperRel, {file_name});
                scan.seen_program_size = true;
                scan.entry.cseg_size = item.value;
                ctx.total_cseg = uint16_t(ctx.total_cseg + item.value);
                break;
            case LinkItemCode::SetLocationCounter:
                SetLocationCounter(ctx, scan, item, file_name);
                break;
            case LinkItemCode::EndModule:
                EndModule(ctx, scan, item, file_name);
                return true;
            case LinkItemCode::EndFile:
                if (scan.seen_item) FatalError(ctx, kNotProperRel, {file_name});
                return false;
            }
        }
        scan.seen_item = true;
    }
}

// What the set of linked positions of a library takes: per library its entry
// (a node with the name and an empty set) and per position its node and its
// share of the bucket array (which doubles as the set grows).
constexpr uint64_t kLibraryEntryCost = host::HeapBlockCost(sizeof(void*) + sizeof(std::string) +
                                                           sizeof(std::unordered_set<uint32_t>) + sizeof(size_t));
constexpr uint64_t kLinkedPositionCost = host::HeapBlockCost(sizeof(void*) + sizeof(uint32_t) + sizeof(size_t)) +
                                         3 * sizeof(void*);

// Scans one input file: every module of an ordinary file, the needed ones of a library.
void ScanInputFile(Context& ctx, size_t index) {
    const std::string name = ctx.inputs[index].name;
    const InputKind kind = ctx.inputs[index].kind;
    // A library is opened only when some label is still undefined.
    if (kind != InputKind::Ordinary && ctx.undefined_labels == 0) return;
    RelFile file;
    LoadRelFile(ctx, file, name);
    objfmt::BitReader bits(file.bytes);
    if (kind == InputKind::Ordinary) {
        while (ReadScannedModule(ctx, bits, index)) {
        }
    } else {
        if (!ctx.library_linked.count(name)) ctx.heap.ChargeHeap(kLibraryEntryCost + host::StringHeapCost(name.size()));
        std::unordered_set<uint32_t>& linked = ctx.library_linked[name];
        for (;;) {
            bool linked_any = false;
            while (FindNeededModule(ctx, bits, name, linked)) {
                ctx.heap.ChargeHeap(kLinkedPositionCost);
                linked.insert(static_cast<uint32_t>(bits.Tell()));
                ReadScannedModule(ctx, bits, index);
                linked_any = true;
            }
            if (kind != InputKind::IterativeLibrary || !linked_any) break;
            bits.Seek(0);
        }
    }
    KeepOrCloseInput(ctx, file, ctx.inputs[index]);
}

}  // namespace tvk
