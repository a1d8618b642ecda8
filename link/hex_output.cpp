// Intel HEX output: data records of loaded runs of at most 32 bytes, and the end record.
#include <span>

#include "link/context.h"
#include "objfmt/intel_hex.h"

namespace tvk {
namespace {

constexpr size_t kMaxRecordBytes = 0x20;

}  // namespace

// Writes the loaded bytes of one image as data records from its base address.
void WriteSegment(Context& ctx, AddressType kind, uint16_t base, uint32_t size) {
    const SegmentImage& image = ctx.images[kind];
    size_t end = std::min<size_t>(size, image.bytes.size());
    uint16_t address = base;
    size_t pos = 0;
    for (;;) {
        while (pos < end && image.load_map[pos] > kLoadedLimit) {
            ++pos;
            address = uint16_t(address + 1);
        }
        if (pos >= end) return;
        size_t count = 0;
        while (count < kMaxRecordBytes && pos + count < end && image.load_map[pos + count] <= kLoadedLimit)
            ++count;
        std::span<const uint8_t> run(image.bytes.data() + pos, count);
        WriteOutput(ctx, *ctx.hex, OutputSlot::Hex, objfmt::HexDataRecord(address, run));
        pos += count;
        address = uint16_t(address + count);
    }
}

// Writes the end record with the start address, or 0000 without one.
void WriteEndRecord(Context& ctx) {
    WriteOutput(ctx, *ctx.hex, OutputSlot::Hex, objfmt::HexEndRecord(ctx.start ? ctx.start->value : 0));
}

}  // namespace tvk
