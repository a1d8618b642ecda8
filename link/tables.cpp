// The label table and the COMMON blocks with the spaces BIT, DATA and IDATA.
#include "link/context.h"
#include "objfmt/intel_hex.h"

namespace tvk {
namespace {

// Each space: the one-character block name it travels under, its name in
// reports and messages, and its segment kind.
struct SpaceRow {
    char block_name;
    const char* label;
    SegmentKind kind;
};

constexpr PerSpace<SpaceRow> kSpaces{{{
    {objfmt::kBitSpaceName, "BIT", SegmentKind::BIT},
    {objfmt::kDataSpaceName, "DATA", SegmentKind::DATA},
    {objfmt::kIdataSpaceName, "IDATA", SegmentKind::IDATA},
}}};

}  // namespace

// Finds a label by name; nullptr when the table has none.
Label* FindLabel(Context& ctx, std::string_view name) { return ctx.labels.Find(name); }

// Finds a label by name, creating an undefined one when missing.
Label& FindOrCreateLabel(Context& ctx, std::string_view name) {
    bool created = false;
    Label& label = ctx.labels.FindOrCreate(name, created);
    if (created) ++ctx.undefined_labels;
    return label;
}

// Which space a block name stands for, if any.
std::optional<Space> SpaceOf(std::string_view name) {
    if (name.size() != 1) return std::nullopt;
    for (Space space : {Space::Bit, Space::Data, Space::Idata})
        if (name[0] == kSpaces[space].block_name) return space;
    return std::nullopt;
}

// Finds a block that exists (spaces included) without creating one.
CommonBlock* FindCommonBlock(Context& ctx, std::string_view name, CommonBlock* current) {
    if (std::optional<Space> space = SpaceOf(name)) return ctx.spaces[*space].get();
    if (current && current->kind == SegmentKind::COMMON && current->name == name) return current;
    auto it = ctx.common_index.find(std::string(name));
    return it == ctx.common_index.end() ? nullptr : it->second;
}

// Finds a block or creates it; a space name turns on extended-space mode.
CommonBlock& FindOrCreateCommonBlock(Context& ctx, std::string_view name,
                                     CommonBlock* current) {
    if (std::optional<Space> space = SpaceOf(name)) {
        ctx.options.extended = true;
        std::unique_ptr<CommonBlock>& slot = ctx.spaces[*space];
        if (!slot) {
            ctx.heap.ChargeHeap(sizeof(CommonBlock));
            slot = std::make_unique<CommonBlock>();
            slot->name = kSpaces[*space].label;
            slot->kind = kSpaces[*space].kind;
        }
        return *slot;
    }
    if (CommonBlock* found = FindCommonBlock(ctx, name, current)) return *found;
    ctx.heap.ChargeHeap(sizeof(CommonBlock) + 2 * name.size() + 64);
    CommonBlock& block = ctx.common_blocks.emplace_back();
    block.name = std::string(name);
    ctx.common_index.emplace(block.name, &block);
    return block;
}

// The segment name of a type; CommonRelative names the current block's kind.
const char* SegmentName(AddressType type, const CommonBlock* block) {
    switch (type) {
    case AddressType::Absolute: return "ASEG";
    case AddressType::CodeRelative: return "CSEG";
    case AddressType::DataRelative: return "DSEG";
    case AddressType::CommonRelative: break;
    }
    if (!block) return "COMMON";
    switch (block->kind) {
    case SegmentKind::BIT: return "BIT";
    case SegmentKind::DATA: return "DATA";
    case SegmentKind::IDATA: return "IDATA";
    default: return "COMMON";
    }
}

// Four upper-case hexadecimal digits.
std::string Hex4(uint16_t value) {
    std::string s;
    objfmt::AppendHex(s, value, 4);
    return s;
}

}  // namespace tvk
