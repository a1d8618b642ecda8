#include "tvdump/chains.h"

#include "tvdump/text_format.h"

namespace tvdump {
namespace {

// What one entry of the byte table costs: the entry and its share of the buckets.
constexpr uint64_t kEntryCost = 64;

using objfmt::AddressType;

// Whether the word of a link lies wholly inside the module's area of its segment, as
// the linker requires (its error 5 otherwise). A COMMON block's size is the largest
// that any module of the link declares, so COMMON links are not bounded here.
bool InsideAreas(const Place& link, const ModuleAreas& areas, Fault& fault) {
    uint32_t offset = link.value, size = 0x10000;
    if (link.type == AddressType::CodeRelative) size = areas.code_size;
    if (link.type == AddressType::DataRelative) size = areas.data_size;
    if (link.type == AddressType::Absolute) {
        offset = uint16_t(link.value - areas.aseg_low);
        size = areas.aseg_extent;
    }
    if (offset + 2 <= size) return true;
    fault.kind = FaultKind::NotProper;
    fault.detail = "a chain link at " + PlaceWords(link) + " outside the module's " + std::string(SegmentName(link.type));
    if (link.type != AddressType::Absolute)
        fault.detail += " (size " + Hex(size, 4) + ")";
    else if (!areas.has_aseg)
        fault.detail += " (it loads no absolute bytes)";
    else
        fault.detail += " (" + Hex(areas.aseg_low, 4) + ", size " + Hex(areas.aseg_extent, 4) + ")";
    return false;
}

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
bool ModuleImage::WalkChain(const Place& head, int owner, const ModuleAreas& areas, int block,
                            std::vector<Place>& chain, Fault& fault) {
    Place link = head;
    while (link.type != AddressType::Absolute || link.value != 0) {
        fault.kind = FaultKind::NotProper;
        if (link.type == AddressType::CommonRelative && link.block < 0) {
            fault.detail = "a COMMON-relative chain link with no COMMON block selected";
            return false;
        }
        if (!InsideAreas(link, areas, fault)) return false;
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
        next.block = next.type == AddressType::CommonRelative ? block : -1;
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
