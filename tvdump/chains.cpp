#include "tvdump/chains.h"

#include "tvdump/text_format.h"

namespace tvdump {
namespace {

// What one entry of the byte table costs: the entry and its share of the buckets.
constexpr uint64_t kEntryCost = 64;

using objfmt::AddressType;

}  // namespace

// Segment slot above the offset: 0 ASEG, 1 CSEG, 2 DSEG, 3 + n the module's block n.
uint64_t ModuleImage::Key(const Place& where, uint16_t offset) {
    uint64_t slot = static_cast<uint64_t>(where.type);
    if (where.type == AddressType::CommonRelative) slot = 3 + static_cast<uint64_t>(where.block);
    return (slot << 16) | uint16_t(where.value + offset);
}

void ModuleImage::Put(const Place& where, uint8_t byte, AddressType mark, uint64_t bit) {
    auto [it, added] = bytes_.try_emplace(Key(where, 0), Entry{byte, mark, -1, bit});
    if (added) {
        ctx_.Take(kEntryCost);
        charged_ += kEntryCost;
    } else {
        it->second = Entry{byte, mark, -1, bit};
    }
}

bool ModuleImage::Loaded(const Place& where, uint16_t offset) const {
    return bytes_.count(Key(where, offset)) != 0;
}

std::optional<uint64_t> ModuleImage::FirstBeyond(AddressType type, uint16_t size) const {
    std::optional<uint64_t> first;
    const uint64_t slot = static_cast<uint64_t>(type);
    for (const auto& [key, entry] : bytes_) {
        if ((key >> 16) != slot || (key & 0xFFFF) < size) continue;
        if (!first || entry.bit < *first) first = entry.bit;
    }
    return first;
}

// Each link is the word at the link's place, typed by the load mark of its first byte;
// a link of Absolute 0 ends the chain.
bool ModuleImage::WalkChain(const Place& head, int owner, uint16_t code_size, uint16_t data_size,
                            std::vector<Place>& chain, Fault& fault) {
    Place link = head;
    while (link.type != AddressType::Absolute || link.value != 0) {
        fault.kind = FaultKind::NotProper;
        if (link.type == AddressType::CommonRelative && link.block < 0) {
            fault.detail = "a COMMON-relative chain link with no COMMON block selected";
            return false;
        }
        uint32_t limit = link.type == AddressType::CodeRelative   ? code_size
                         : link.type == AddressType::DataRelative ? data_size
                                                                  : 0x10000;
        if (uint32_t(link.value) + 2 > limit) {
            fault.detail = "a chain link at " + PlaceWords(link) + " outside the module's " +
                           std::string(SegmentName(link.type)) + " (size " + Hex(limit, 4) + ")";
            return false;
        }
        auto low = bytes_.find(Key(link, 0));
        fault.kind = FaultKind::BrokenChain;
        if (low == bytes_.end()) {
            fault.detail = "a chain link at " + PlaceWords(link) + ", where no item placed a byte";
            return false;
        }
        if (low->second.owner == owner) {
            fault.detail = "the chain comes back to its link at " + PlaceWords(link);
            return false;
        }
        if (low->second.owner >= 0) {
            fault.detail = "the link at " + PlaceWords(link) + " belongs to another chain";
            return false;
        }
        low->second.owner = owner;
        chain.push_back(link);
        // A high byte that no item placed reads as the linker's fill: 0xFF in ASEG and CSEG.
        auto high = bytes_.find(Key(link, 1));
        uint8_t fill = link.type == AddressType::Absolute || link.type == AddressType::CodeRelative ? 0xFF : 0x00;
        uint8_t hi = high == bytes_.end() ? fill : high->second.byte;
        Place next;
        next.type = static_cast<AddressType>(static_cast<uint8_t>(low->second.mark) & 3);
        next.value = uint16_t(low->second.byte | (hi << 8));
        next.block = link.block;
        link = next;
    }
    return true;
}

std::string PlaceWords(const Place& p) { return std::string(SegmentName(p.type)) + " " + Hex(p.value, 4); }

std::string PlaceText(const Place& p) {
    std::string out = Column(SegmentName(p.type), 7);
    out += Hex(p.value, 4);
    return out;
}

}  // namespace tvdump
