// The binary image (-b): the bytes the HEX file holds, at their addresses, written
// from the lowest address to the highest with the gaps filled, or as a PRG file.
#include "link/context.h"

namespace tvk {
namespace {

// The segment names of the image's origins, which are the AddressType plus 1.
constexpr const char* kOriginNames[] = {"", "ASEG", "CSEG", "DSEG", "COMMON"};

// Extra budget while the file's bytes are formed: the bytes and a load address.
constexpr uint64_t kFileBytes = 0x10000 + 2;

}  // namespace

// Creates the image file, under a temporary until it is complete, and the memory it is formed in.
void CreateBinaryImage(Context& ctx) {
    const std::string& name = ctx.options.output_names[OutputSlot::Binary];
    ctx.binary = CreateOutput(ctx, name);
    ctx.heap.ChargeHeap(objfmt::MemoryImage::kHeldBytes);
    ctx.image = std::make_unique<objfmt::MemoryImage>(ctx.options.image_range);
    Progress(ctx, "Writing " + name + "\n");
}

// Places the loaded bytes of one segment image, the bytes WriteSegment writes as
// records: a byte past 0xFFFF is error 17, one on an address that holds a byte
// already error 18, one outside the range of -r error 19.
void PlaceSegment(Context& ctx, AddressType kind, uint16_t base, uint32_t size) {
    const SegmentImage& image = ctx.images[kind];
    size_t end = std::min<size_t>(size, image.bytes.size());
    const uint8_t origin = uint8_t(static_cast<uint8_t>(kind) + 1);
    const char* name = kOriginNames[origin];
    for (size_t pos = 0; pos < end; ++pos) {
        if (image.load_map[pos] > kLoadedLimit) continue;
        uint32_t address = base + uint32_t(pos);
        switch (ctx.image->Place(address, image.bytes[pos], origin)) {
        case objfmt::MemoryImage::Placed::Ok:
            break;
        case objfmt::MemoryImage::Placed::BeyondMemory:
            FatalError(ctx, kBeyondMemory, {name});
        case objfmt::MemoryImage::Placed::Overlap: {
            std::string pair = std::string(kOriginNames[ctx.image->OriginAt(uint16_t(address))]) + " and " + name;
            FatalError(ctx, kImageOverlap, {pair, Hex4(uint16_t(address))});
        }
        case objfmt::MemoryImage::Placed::Outside:
            FatalError(ctx, kOutsideImage, {name, Hex4(uint16_t(address))});
        }
    }
}

// Writes the image file (a PRG when its name ends in .prg) and puts it in place.
void WriteBinaryImage(Context& ctx) {
    if (!ctx.binary) return;
    const std::string& name = ctx.options.output_names[OutputSlot::Binary];
    ctx.heap.ChargeHeap(kFileBytes);
    std::vector<uint8_t> bytes = ctx.image->FileBytes(ctx.options.image_fill, objfmt::IsPrgName(name));
    if (!ctx.binary->Write(bytes.data(), bytes.size())) FatalError(ctx, kCloseError, {name});
    bytes = {};
    ctx.heap.Give(kFileBytes);
    CloseOutput(ctx, ctx.binary, name);
    ctx.image.reset();
    ctx.heap.Give(objfmt::MemoryImage::kHeldBytes);
}

}  // namespace tvk
