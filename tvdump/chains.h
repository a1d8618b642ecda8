// The bytes a module places, and the external chains threaded through them.
#pragma once

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "tvdump/context.h"
#include "tvdump/module_info.h"

namespace tvdump {

// The areas of a module as the linker's scanning pass records them from the whole
// module before any chain is followed: the CSEG and DSEG sizes, and the range of
// absolute addresses it loads.
struct ModuleAreas {
    uint16_t code_size = 0, data_size = 0;
    bool has_aseg = false;
    uint16_t aseg_low = 0, aseg_extent = 0;
};

class ModuleImage {
public:
    explicit ModuleImage(Context& ctx) : ctx_(ctx) {}
    ~ModuleImage() { ctx_.Give(charged_); }
    ModuleImage(const ModuleImage&) = delete;
    ModuleImage& operator=(const ModuleImage&) = delete;

    // Records the byte that the item at `bit` placed at `where`, loaded with type `mark`.
    void Put(const Place& where, uint8_t byte, objfmt::AddressType mark, uint64_t bit);
    // Whether a byte was placed at where (plus offset).
    bool Loaded(const Place& where, uint16_t offset = 0) const;

    // The first item (lowest bit) that placed a byte of the segment at an offset
    // of `size` or more.
    std::optional<uint64_t> FirstBeyond(objfmt::AddressType type, uint16_t size) const;

    // Follows the chain from head through the placed words, as the linker does, and
    // appends each link to chain. A COMMON-relative link lies in `block`, the block
    // selected last. `owner` tells the chains of a module apart: a link that two
    // chains share, a loop, a link on a byte no item placed, or a link outside the
    // module's areas is a fault.
    bool WalkChain(const Place& head, int owner, const ModuleAreas& areas, int block, std::vector<Place>& chain,
                   Fault& fault);

private:
    struct Entry {
        uint8_t byte;
        objfmt::AddressType mark;
        int owner;  // the chain that used this byte as a link, or -1
        uint64_t bit;
    };
    static uint64_t Key(const Place& where, uint16_t offset);

    Context& ctx_;
    std::unordered_map<uint64_t, Entry> bytes_;
    uint64_t charged_ = 0;
};

// "CSEG   0x0010": the segment in a column of 7, then the value.
std::string PlaceText(const Place& p);
// "CSEG 0x0010", for messages.
std::string PlaceWords(const Place& p);

}  // namespace tvdump
