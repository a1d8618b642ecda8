// Segment images of the module being linked: places, loads, chains and offset fix-ups.
#include "link/context.h"

namespace tvk {
namespace {


// Creates the image of one kind, filled as that segment starts (0xFF for ASEG and CSEG).
void CreateImage(Context& ctx, AddressType type) {
    SegmentImage& image = ctx.images[type];
    size_t size = type == AddressType::CommonRelative ? ctx.common_total : ctx.link.size[type];
    ctx.heap.ChargeHeap(2 * uint64_t(size));
    bool code = type == AddressType::Absolute || type == AddressType::CodeRelative;
    image.bytes.assign(size, code ? 0xFF : 0x00);
    image.load_map.assign(size, kNotLoaded);
    image.base = type == AddressType::CommonRelative ? ctx.options.common_base : ctx.link.base[type];
    image.exists = true;
}

// Frees one image.
void DropImage(Context& ctx, SegmentImage& image) {
    if (!image.exists) return;
    ctx.heap.Give(2 * uint64_t(image.bytes.size()));
    image = SegmentImage{};
}

// Error 5 for the REL file being linked.
[[noreturn]] void NotProper(Context& ctx) { FatalError(ctx, kNotProperRel, {ctx.rel.name}); }

// The cursor's word, checked to lie inside the area; error 5 otherwise.
SegmentImage& WordAtCursor(Context& ctx) {
    const ImageCursor& c = ctx.link.cursor;
    if (c.pos + 2 > c.end) NotProper(ctx);
    return ctx.images[*c.image];
}

}  // namespace

// Points the cursor at the image byte of (address, type); creates the image when allowed.
PlaceStatus FindPlace(Context& ctx, uint16_t address, AddressType type, bool allocate) {
    ModuleLink& ml = ctx.link;
    // In extended-space mode only ASEG and CSEG hold data.
    const AddressType last_writable =
        ctx.options.extended ? AddressType::CodeRelative : AddressType::CommonRelative;
    if (static_cast<uint8_t>(type) > static_cast<uint8_t>(last_writable)) return PlaceStatus::Unwritable;
    if (type == AddressType::CommonRelative && !ml.block) NotProper(ctx);
    uint16_t offset = uint16_t(address - ml.base[type]);
    if (offset >= ml.size[type]) NotProper(ctx);
    size_t pos = offset, end = ml.size[type];
    if (type == AddressType::CommonRelative) {
        size_t block_start = uint16_t(ml.block->base - ctx.options.common_base);
        pos = block_start + offset;
        end = block_start + ml.size[type];
        if (pos >= ctx.common_total) NotProper(ctx);
        if (end > ctx.common_total) end = ctx.common_total;
    }
    if (!ctx.images[type].exists) {
        if (!allocate) return PlaceStatus::NoImage;
        CreateImage(ctx, type);
    }
    ml.cursor = ImageCursor{type, pos, end};
    return PlaceStatus::Found;
}

// Loads one byte at the location counter, replaced by a pending stored byte while one is left.
void LoadByte(Context& ctx, uint8_t byte, AddressType mark) {
    ModuleLink& ml = ctx.link;
    if (!ml.cursor.image && FindPlace(ctx, ml.lc, ml.lc_type, true) != PlaceStatus::Found)
        FatalError(ctx, kUnwritableSegment, {SegmentName(ml.lc_type, ml.block), ctx.rel.name});
    ImageCursor& c = ml.cursor;
    if (c.pos >= c.end) NotProper(ctx);
    if (ml.pending_left > 0) {
        byte = ml.pending[ml.pending_next++];
        --ml.pending_left;
    }
    SegmentImage& image = ctx.images[*c.image];
    image.bytes[c.pos] = byte;
    image.load_map[c.pos] = static_cast<uint8_t>(mark);
    ++c.pos;
    ml.lc = uint16_t(ml.lc + 1);
}

// Follows a chain from (address, type), writing value and its type into every link.
void ResolveChain(Context& ctx, uint16_t address, AddressType type, uint16_t value,
                  AddressType value_type, const Label* external) {
    ModuleLink& ml = ctx.link;
    // A chain has no more links than the module's areas have words; a longer walk is a cycle.
    const uint64_t words = (uint64_t(ml.size[AddressType::Absolute]) + ml.size[AddressType::CodeRelative] +
                           ml.size[AddressType::DataRelative] + ctx.common_total) / 2;
    uint64_t links = 0;
    while (type != AddressType::Absolute || address != 0) {
        // A link outside the module's areas is error 5 before any count of links.
        if (FindPlace(ctx, address, type, false) != PlaceStatus::Found) NotProper(ctx);
        SegmentImage& image = WordAtCursor(ctx);
        size_t pos = ml.cursor.pos;
        if (image.load_map[pos] > kLoadedLimit || ++links > words) FatalError(ctx, kBrokenChain, {ctx.rel.name});
        if (external && ctx.xref) XrefLabelLine(ctx, 'g', *external, address);
        uint16_t next = uint16_t(image.bytes[pos] | (image.bytes[pos + 1] << 8));
        AddressType next_type = static_cast<AddressType>(image.load_map[pos] & 3);
        image.bytes[pos] = uint8_t(value & 0xFF);
        image.bytes[pos + 1] = uint8_t(value >> 8);
        image.load_map[pos] = image.load_map[pos + 1] = static_cast<uint8_t>(value_type);
        address = next;
        type = next_type;
    }
    ml.cursor = ImageCursor{};
}

// Adds each recorded offset to the loaded word at its place, in the order recorded.
void ApplyFixups(Context& ctx) {
    ModuleLink& ml = ctx.link;
    CommonBlock* current = ml.block;
    for (const OffsetFixup& f : ml.fixups) {
        SelectBlock(ctx, f.block);
        if (FindPlace(ctx, f.address, f.type, false) != PlaceStatus::Found) NotProper(ctx);
        SegmentImage& image = WordAtCursor(ctx);
        size_t pos = ml.cursor.pos;
        if (image.load_map[pos] > kLoadedLimit || image.load_map[pos + 1] > kLoadedLimit) NotProper(ctx);
        uint16_t word = uint16_t(image.bytes[pos] | (image.bytes[pos + 1] << 8));
        word = uint16_t(word + f.amount);
        image.bytes[pos] = uint8_t(word & 0xFF);
        image.bytes[pos + 1] = uint8_t(word >> 8);
    }
    SelectBlock(ctx, current);
    ml.cursor = ImageCursor{};
}

// Stores a word at (address, type), creating the image; an unwritable segment is error 13.
void StoreWord(Context& ctx, uint16_t address, AddressType type, uint16_t value) {
    if (FindPlace(ctx, address, type, true) != PlaceStatus::Found)
        FatalError(ctx, kUnwritableSegment, {SegmentName(type, ctx.link.block), ctx.rel.name});
    SegmentImage& image = WordAtCursor(ctx);
    size_t pos = ctx.link.cursor.pos;
    image.bytes[pos] = uint8_t(value & 0xFF);
    image.bytes[pos + 1] = uint8_t(value >> 8);
    image.load_map[pos] = image.load_map[pos + 1] = static_cast<uint8_t>(type);
    ctx.link.cursor = ImageCursor{};
}

// Drops the module's ASEG, CSEG and DSEG images; COMMON stays for the next modules.
void DiscardModuleImages(Context& ctx) {
    for (AddressType type : {AddressType::Absolute, AddressType::CodeRelative, AddressType::DataRelative})
        DropImage(ctx, ctx.images[type]);
}

}  // namespace tvk
