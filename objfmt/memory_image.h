// A 64 KiB memory image of placed bytes, written as a raw binary or a PRG file:
// shared by the programs that write binary images.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace objfmt {

class MemoryImage {
public:
    // What placing a byte found.
    enum class Placed : uint8_t {
        Ok,
        Overlap,       // the address already holds a byte
        Outside,       // the address lies outside the range the image is limited to
        BeyondMemory,  // the address is 0x10000 or above
    };
    // Limits of the image, each inclusive; an image without a limit runs from
    // the lowest byte placed (or up to the highest).
    struct Range {
        std::optional<uint16_t> first, last;
    };

    // Bytes of memory the image holds (the bytes and their origins), for a heap budget.
    static constexpr size_t kHeldBytes = 2 * 0x10000;

    explicit MemoryImage(Range range = {});

    // Places one byte; origin (1 to 255) says where it comes from, for messages.
    // With `replace` a byte at a taken address replaces the one there (the
    // assembler's ORG back, as a HEX loader takes the later record).
    Placed Place(uint32_t address, uint8_t byte, uint8_t origin, bool replace = false);
    // The origin of the byte at an address; 0 when none is placed there.
    uint8_t OriginAt(uint16_t address) const { return origin_[address]; }

    // The first and the last address of the file's bytes (the range's limits where
    // given); nullopt when the file holds no memory bytes at all.
    std::optional<std::pair<uint16_t, uint16_t>> Extent() const;
    // The bytes of the file: for a PRG the two-byte load address (low byte first,
    // the first address, 0 when there is none), then every byte from the first
    // address to the last, gaps filled with `fill`.
    std::vector<uint8_t> FileBytes(uint8_t fill, bool prg) const;

private:
    Range range_;
    std::vector<uint8_t> bytes_;
    std::vector<uint8_t> origin_;
    uint32_t low_ = 0x10000, high_ = 0;  // lowest and highest address placed
};

// Whether an image file name asks for a PRG: it ends in ".prg", in any case.
bool IsPrgName(std::string_view name);

}  // namespace objfmt
