// The label table and the COMMON blocks with the spaces BIT, DATA and IDATA.
#include "link/context.h"
#include "objfmt/intel_hex.h"

namespace tvk {
namespace {

constexpr char kSpaceNames[3] = {objfmt::kBitSpaceName, objfmt::kDataSpaceName,
                                 objfmt::kIdataSpaceName};
constexpr const char* kSpaceLabels[3] = {"BIT", "DATA", "IDATA"};
constexpr SegmentKind kSpaceKinds[3] = {SegmentKind::BIT, SegmentKind::DATA, SegmentKind::IDATA};

}  // namespace

// Finds a label by name; nullptr when the table has none.
Label* FindLabel(Context& ctx, std::string_view name) {
    auto it = ctx.labels.find(name);
    return it == ctx.labels.end() ? nullptr : &it->second;
}

// Finds a label by name, inserting an undefined one in name order when missing.
Label& FindOrCreateLabel(Context& ctx, std::string_view name) {
    auto it = ctx.labels.lower_bound(name);
    if (it != ctx.labels.end() && it->first == name) return it->second;
    ctx.heap.ChargeHeap(sizeof(Label) + 2 * name.size() + 64);
    std::string key(name);
    Label label;
    label.name = key;
    it = ctx.labels.emplace_hint(it, std::move(key), std::move(label));
    ++ctx.undefined_labels;
    return it->second;
}

// Which space a block name stands for: 0 BIT, 1 DATA, 2 IDATA, -1 none.
int SpaceIndex(std::string_view name) {
    if (name.size() != 1) return -1;
    for (int i = 0; i < 3; ++i)
        if (name[0] == kSpaceNames[i]) return i;
    return -1;
}

// Finds a block that exists (spaces included) without creating one.
CommonBlock* FindCommonBlock(Context& ctx, std::string_view name, CommonBlock* current) {
    int space = SpaceIndex(name);
    if (space >= 0) return ctx.spaces[space].get();
    if (current && current->kind == SegmentKind::COMMON && current->name == name) return current;
    auto it = ctx.common_index.find(std::string(name));
    return it == ctx.common_index.end() ? nullptr : it->second;
}

// Finds a block or creates it; a space name turns on extended-space mode.
CommonBlock& FindOrCreateCommonBlock(Context& ctx, std::string_view name,
                                     CommonBlock* current) {
    int space = SpaceIndex(name);
    if (space >= 0) {
        ctx.options.extended = true;
        std::unique_ptr<CommonBlock>& slot = ctx.spaces[space];
        if (!slot) {
            ctx.heap.ChargeHeap(sizeof(CommonBlock));
            slot = std::make_unique<CommonBlock>();
            slot->name = kSpaceLabels[space];
            slot->kind = kSpaceKinds[space];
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
