// The linking pass: reads every linked module again and builds its memory images.
#include "link/context.h"

namespace tvk {
namespace {

// Error 15: the second reading of a module differs from the first.
[[noreturn]] void DifferentOnPass2(Context& ctx) {
    FatalError(ctx, kDifferentOnPass2, {ctx.rel.name});
}

// Opens the module's file if needed and resets the per-module state.
void StartModule(Context& ctx, const ModuleEntry& m) {
    const InputFile& input = ctx.inputs[m.file];
    if (!ctx.rel.open || ctx.rel.name != input.name) {
        if (input.is_kept) UseKeptInput(ctx, ctx.rel, input);
        else LoadRelFile(ctx, ctx.rel, input.name);
    }
    ModuleLink& ml = ctx.link;
    ml.module = &m;
    ml.cursor = ImageCursor{};
    ml.block = nullptr;
    ml.depth = 0;
    ml.pending_left = ml.pending_next = 0;
    ml.fixups.clear();
    ml.base[AddressType::Absolute] = m.aseg_low;
    ml.base[AddressType::CodeRelative] = m.cseg_base;
    ml.base[AddressType::DataRelative] = m.dseg_base;
    ml.base[AddressType::CommonRelative] = 0;
    ml.size[AddressType::Absolute] = m.aseg_extent;
    ml.size[AddressType::CodeRelative] = m.cseg_size;
    ml.size[AddressType::DataRelative] = m.dseg_size;
    ml.size[AddressType::CommonRelative] = 0;
    ml.lc = m.cseg_base;
    ml.lc_type = AddressType::CodeRelative;
    for (auto& space : ctx.spaces)
        if (space) space->part_size = 0;
    if (ctx.xref) XrefModuleLine(ctx, m);
}

// Finds a block the scanning pass created; a missing one means the file changed.
CommonBlock& KnownBlock(Context& ctx, const LinkItem& item) {
    CommonBlock* block = FindCommonBlock(ctx, item.NameView(), ctx.link.block);
    if (!block) DifferentOnPass2(ctx);
    return *block;
}

// Finds a label the scanning pass created; a missing one means the file changed.
Label& KnownLabel(Context& ctx, const LinkItem& item) {
    Label* label = FindLabel(ctx, item.NameView());
    if (!label) DifferentOnPass2(ctx);
    return *label;
}

// Finishes the module: fix-ups, $MEMRY, HEX records, then the images go.
void EndModule(Context& ctx, const ModuleEntry& m) {
    ModuleLink& ml = ctx.link;
    if (ml.depth != 0) FatalError(ctx, kNotProperRel, {ctx.rel.name});
    ApplyFixups(ctx);
    const Label* first_free = ctx.first_free_address_label;
    if (first_free && first_free->module == static_cast<int>(&m - ctx.modules.data())) {
        CommonBlock* current = ml.block;
        if (first_free->type == AddressType::CommonRelative) SelectBlock(ctx, first_free->block);
        StoreWord(ctx, first_free->value, first_free->type,
                  uint16_t(ctx.options.common_base + ctx.common_total));
        SelectBlock(ctx, current);
    }
    if (ctx.hex || ctx.image) {
        const Options& o = ctx.options;
        if (o.write_aseg && ctx.images[AddressType::Absolute].exists) EmitSegment(ctx, AddressType::Absolute, m.aseg_low, m.aseg_extent);
        if (o.write_cseg && ctx.images[AddressType::CodeRelative].exists) EmitSegment(ctx, AddressType::CodeRelative, m.cseg_base, m.cseg_size);
        if (o.write_dseg && !o.extended && ctx.images[AddressType::DataRelative].exists)
            EmitSegment(ctx, AddressType::DataRelative, m.dseg_base, m.dseg_size);
    }
    DiscardModuleImages(ctx);
    for (auto& space : ctx.spaces)
        if (space) space->base = uint16_t(space->base + space->part_size);
}

// Handles one special item of the module being linked; true at EndModule.
bool LinkSpecialItem(Context& ctx, const ModuleEntry& m, const LinkItem& item) {
    ModuleLink& ml = ctx.link;
    switch (item.code) {
    case LinkItemCode::EntrySymbol:
    case LinkItemCode::RequestLibrarySearch:
    case LinkItemCode::DefineDataSize:
    case LinkItemCode::DefineProgramSize:
        return false;
    case LinkItemCode::SelectCommonBlock:
        SelectBlock(ctx, &KnownBlock(ctx, item));
        return false;
    case LinkItemCode::ProgramName:
        if (item.NameView() != m.name) DifferentOnPass2(ctx);
        return false;
    case LinkItemCode::ExtensionItem:
        EvaluateExtensionItem(ctx, item);
        return false;
    case LinkItemCode::DefineCommonSize: {
        CommonBlock& block = KnownBlock(ctx, item);
        if (block.kind != SegmentKind::COMMON) block.part_size = item.value;
        SelectBlock(ctx, &block);
        if (ctx.xref && block.kind == SegmentKind::COMMON && !block.xref_written) {
            XrefBlockLine(ctx, block);
            block.xref_written = true;
        }
        return false;
    }
    case LinkItemCode::ChainExternal: {
        const Label& label = KnownLabel(ctx, item);
        ResolveChain(ctx, Relocate(ctx, item.value, item.type), item.type, label.value, label.type, &label);
        return false;
    }
    case LinkItemCode::DefineEntryPoint: {
        const Label& label = KnownLabel(ctx, item);
        if (ctx.xref) XrefLabelLine(ctx, 'G', label, label.value);
        return false;
    }
    case LinkItemCode::ExternalMinusOffset:
    case LinkItemCode::ExternalPlusOffset: {
        uint16_t amount = Relocate(ctx, item.value, item.type);
        if (item.code == LinkItemCode::ExternalMinusOffset) amount = uint16_t(-amount);
        ReserveOneMore(ctx, ml.fixups);
        ml.fixups.push_back(OffsetFixup{amount, ml.lc, ml.lc_type, ml.block});
        return false;
    }
    case LinkItemCode::SetLocationCounter:
        ml.lc = Relocate(ctx, item.value, item.type);
        ml.lc_type = item.type;
        ml.cursor = ImageCursor{};
        return false;
    case LinkItemCode::ChainAddress:
        ResolveChain(ctx, Relocate(ctx, item.value, item.type), item.type, ml.lc, ml.lc_type, nullptr);
        return false;
    case LinkItemCode::EndModule:
        EndModule(ctx, m);
        return true;
    case LinkItemCode::EndFile:
        break;
    }
    DifferentOnPass2(ctx);
}

// Links one module: every item from its start position up to EndModule.
void LinkModule(Context& ctx, const ModuleEntry& m) {
    StartModule(ctx, m);
    objfmt::BitReader bits(ctx.rel.view);
    bits.Seek(m.start);
    LinkItem item;
    for (;;) {
        if (ReadFoldedItem(ctx, bits, item) != objfmt::ReadStatus::Ok)
            FatalError(ctx, kNotProperRel, {ctx.rel.name});
        switch (item.kind) {
        case objfmt::ItemKind::AbsoluteByte:
            LoadByte(ctx, item.byte, AddressType::Absolute);
            break;
        case objfmt::ItemKind::RelocatableWord: {
            uint16_t value = Relocate(ctx, item.value, item.type);
            LoadByte(ctx, uint8_t(value & 0xFF), item.type);
            LoadByte(ctx, uint8_t(value >> 8), item.type);
            break;
        }
        case objfmt::ItemKind::Special:
            if (LinkSpecialItem(ctx, m, item)) return;
            break;
        }
    }
}

}  // namespace

// Adds the base of a type to a value; CommonRelative needs a current block.
uint16_t Relocate(Context& ctx, uint16_t value, AddressType type) {
    if (type == AddressType::Absolute) return value;
    if (type == AddressType::CommonRelative && !ctx.link.block)
        FatalError(ctx, kNotProperRel, {ctx.rel.name});
    return uint16_t(value + ctx.link.base[type]);
}

// Makes a block current: its base and size become those of CommonRelative.
void SelectBlock(Context& ctx, CommonBlock* block) {
    ModuleLink& ml = ctx.link;
    ml.block = block;
    if (!block) return;
    ml.base[AddressType::CommonRelative] = block->base;
    ml.size[AddressType::CommonRelative] = block->kind == SegmentKind::COMMON ? block->size : block->part_size;
}

// Hands the loaded bytes of one segment image to the HEX file and to the binary image, where they are written.
void EmitSegment(Context& ctx, AddressType kind, uint16_t base, uint32_t size) {
    if (ctx.hex) WriteSegment(ctx, kind, base, size);
    if (ctx.image) PlaceSegment(ctx, kind, base, size);
}

// Links every module in link order.
void LinkModules(Context& ctx) {
    for (const ModuleEntry& m : ctx.modules) LinkModule(ctx, m);
}

}  // namespace tvk
