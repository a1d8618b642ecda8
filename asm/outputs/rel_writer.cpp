// The link items of the REL module.
#include "asm/outputs/rel_writer.h"

#include <algorithm>
#include <vector>

namespace tvx {
namespace {

using objfmt::AddressType;
using objfmt::LinkItemCode;
using objfmt::RpnOperator;

constexpr size_t kSinkChunk = 1 << 16;
// Memory charged for one remembered byte of a chain link.
constexpr uint64_t kLinkCost = 32;
// The header's DefineDataSize and DefineProgramSize items: 25 bits each, the
// value 9 bits after the item's start.
constexpr unsigned kSizeItemBits = 25;
constexpr unsigned kSizeValueAt = 9;
// The most a module's CSEG or DSEG can hold (its size is 16 bits), and the end of ASEG.
constexpr uint32_t kSegmentLimit = 0xFFFF;
constexpr uint32_t kAsegEnd = 0x10000;

// The key of a place in the links' table.
uint64_t PlaceKey(AddressType type, uint32_t offset) {
    return (static_cast<uint64_t>(type) << 32) | offset;
}

// The address type of a value's segment flags.
AddressType TypeOf(uint16_t flags) {
    if (flags & SymData) return AddressType::DataRelative;
    if (flags & SymCode) return AddressType::CodeRelative;
    return AddressType::Absolute;
}

}  // namespace

// The module's bytes, collected and written to the file in blocks. The bytes
// of the header's sizes are kept aside as they pass, so that the sizes can be
// widened at the end, in memory or in the file.
class RelWriter::Sink : public objfmt::ByteSink {
public:
    explicit Sink(host::File& file) : file_(file) {}
    void PutByte(uint8_t b) override {
        if (count_ >= keep_from_ && count_ - keep_from_ < kept_.size()) kept_[static_cast<size_t>(count_ - keep_from_)] = b;
        ++count_;
        pending_.push_back(b);
        if (pending_.size() >= kSinkChunk) Finish();
    }
    void Finish() {
        if (!pending_.empty()) file_.Write(pending_.data(), pending_.size());
        written_ += pending_.size();
        pending_.clear();
    }
    // The bytes put so far.
    uint64_t Count() const { return count_; }
    // Keeps the bytes that hold bits [bit, bit + n) as they are put.
    void Keep(uint64_t bit, unsigned n) {
        keep_from_ = bit / 8;
        kept_.assign(static_cast<size_t>((bit + n + 7) / 8 - keep_from_), 0);
    }
    // Replaces n bits at a bit position within the kept bytes, most significant first.
    void SetBits(uint64_t bit, unsigned n, uint32_t value) {
        for (unsigned i = 0; i < n; ++i) {
            uint64_t at = bit + i - keep_from_ * 8;
            uint8_t mask = static_cast<uint8_t>(0x80u >> (at % 8));
            uint8_t& byte = kept_[static_cast<size_t>(at / 8)];
            byte = static_cast<uint8_t>(((value >> (n - 1 - i)) & 1u) ? byte | mask : byte & ~mask);
        }
    }
    // Puts the kept bytes back where they went: into the block not yet
    // written, or over the file's bytes; false when the file cannot be
    // written there.
    bool Rewrite() {
        for (size_t i = 0; i < kept_.size(); ++i)
            if (keep_from_ + i >= written_) pending_[static_cast<size_t>(keep_from_ + i - written_)] = kept_[i];
        if (keep_from_ >= written_) return true;
        size_t in_file = static_cast<size_t>(std::min<uint64_t>(written_ - keep_from_, kept_.size()));
        return file_.Seek(static_cast<int64_t>(keep_from_)) && file_.Write(kept_.data(), in_file) &&
               file_.Seek(static_cast<int64_t>(written_));
    }

private:
    host::File& file_;
    std::vector<uint8_t> pending_;
    uint64_t count_ = 0, written_ = 0;
    uint64_t keep_from_ = 0;
    std::vector<uint8_t> kept_;
};

RelWriter::RelWriter(FileAccess& files, HeapCharger& heap) : files_(files), heap_(heap) {}
RelWriter::~RelWriter() = default;

bool RelWriter::ItemStart(const SymbolRecord& location) {
    if (!items_) return false;
    if (!location_written_) {
        location_written_ = true;
        WriteLocation(TypeOf(location.flags), static_cast<uint16_t>(location.value));
    }
    return true;
}

void RelWriter::SetLocation(const SymbolRecord& location) {
    if (!items_) return;
    location_written_ = true;
    WriteLocation(TypeOf(location.flags), static_cast<uint16_t>(location.value));
}

void RelWriter::WriteLocation(AddressType type, uint16_t value) {
    items_->AddressItem(LinkItemCode::SetLocationCounter, type, value);
    if (type == AddressType::Absolute && value < aseg_low_) aseg_low_ = value;
    place_type_ = type;
    place_ = value;
}

void RelWriter::BeforePlacing(unsigned n) {
    // Bytes beyond the highest placed so far cover no link: the usual case costs one test.
    if (place_ >= reach_[static_cast<size_t>(place_type_)] || links_.empty()) return;
    for (unsigned i = 0; i < n; ++i) {
        auto found = links_.find(PlaceKey(place_type_, place_ + i));
        if (found == links_.end()) continue;
        Link link = found->second;
        links_.erase(found);
        heap_.GiveBack(kLinkCost);
        if (link.chain == ChainOf(*link.external).number) EndChain(*link.external);
    }
}

void RelWriter::Placed(unsigned n) {
    place_ += n;
    uint32_t& reach = reach_[static_cast<size_t>(place_type_)];
    if (place_ > reach) reach = place_;
}

void RelWriter::PlaceByte(uint8_t b) {
    items_->AbsoluteByte(b);
    Placed(1);
}

void RelWriter::PlaceWord(AddressType type, uint16_t value) {
    if (type == AddressType::Absolute) {
        items_->AbsoluteByte(static_cast<uint8_t>(value & 0xFF));
        items_->AbsoluteByte(static_cast<uint8_t>(value >> 8));
    } else {
        items_->RelocatableWord(type, value);
    }
    Placed(2);
}

RelWriter::Chain& RelWriter::ChainOf(const SymbolRecord& external) {
    auto [it, added] = chains_.try_emplace(&external);
    if (added) heap_.ChargeHeap(kLinkCost, true);
    return it->second;
}

void RelWriter::NoteLink(SymbolRecord& external) {
    uint32_t chain = ChainOf(external).number;
    for (uint32_t i = 0; i < 2; ++i) {
        auto [it, added] = links_.insert_or_assign(PlaceKey(place_type_, place_ + i), Link{&external, chain});
        if (added) heap_.ChargeHeap(kLinkCost, true);
    }
}

void RelWriter::EndChain(SymbolRecord& external) {
    Chain& chain = ChainOf(external);
    uint32_t head = chain.head;
    items_->AddressNameItem(LinkItemCode::ChainExternal, TypeOf(static_cast<uint16_t>(head >> 16)),
                            static_cast<uint16_t>(head & 0xFFFF), external.name, 6);
    chain.head = 0;
    ++chain.number;
}

void RelWriter::Begin(const std::string& name, std::string_view module_name, const SymbolTable& symbols,
                      int32_t data_size, int32_t code_size, const SymbolRecord& location) {
    name_ = name;
    file_ = files_.OpenFile(name, true, false);
    if (!file_) return;
    sink_ = std::make_unique<Sink>(*file_);
    bits_ = std::make_unique<objfmt::BitWriter>(*sink_);
    items_ = std::make_unique<objfmt::ItemWriter>(*bits_);
    location_written_ = true;
    ItemStart(location);
    items_->NameItem(LinkItemCode::ProgramName, module_name, 7);
    symbols.ForEachSymbol([&](const SymbolRecord& r) {
        if (r.flags & SymPublic) items_->NameItem(LinkItemCode::EntrySymbol, r.name, 6);
    });
    sizes_bit_ = sink_->Count() * 8 + bits_->PendingBits();
    sink_->Keep(sizes_bit_, 2 * kSizeItemBits);
    data_size_ = static_cast<uint16_t>(data_size);
    code_size_ = static_cast<uint16_t>(code_size);
    items_->AddressItem(LinkItemCode::DefineDataSize, AddressType::Absolute, data_size_);
    items_->AddressItem(LinkItemCode::DefineProgramSize, AddressType::CodeRelative, code_size_);
    location_written_ = false;
}

void RelWriter::PushSequence(uint16_t value, uint16_t flags, const SymbolRecord* symbol) {
    if ((flags & SymExternal) && symbol) {
        items_->RpnExternalItem(symbol->name);
        if (value != 0 || (flags & SymSegment)) {
            items_->RpnValueItem(TypeOf(flags), value);
            items_->RpnOperatorItem(RpnOperator::Add);
        }
        return;
    }
    items_->RpnValueItem(TypeOf(flags), value);
}

void RelWriter::Byte(uint16_t value, uint16_t flags, const SymbolRecord* symbol, const SymbolRecord& location) {
    if (!ItemStart(location)) return;
    BeforePlacing(1);
    if (flags & SymRelocatable) {
        PushSequence(value, flags, symbol);
        if (flags & SymHigh) items_->RpnOperatorItem(RpnOperator::HighByte);
        items_->RpnOperatorItem(RpnOperator::StoreByte);
        PlaceByte(0);
    } else {
        PlaceByte(static_cast<uint8_t>(value & 0xFF));
    }
}

void RelWriter::Word(uint16_t value, uint16_t flags, SymbolRecord* symbol, const SymbolRecord& location,
                     uint32_t here) {
    if (!ItemStart(location)) return;
    BeforePlacing(2);
    if (flags & (SymHigh | SymLow)) {
        PushSequence(value, flags, symbol);
        items_->RpnOperatorItem((flags & SymHigh) ? RpnOperator::HighByte : RpnOperator::LowByte);
        items_->RpnOperatorItem(RpnOperator::StoreWord);
        PlaceWord(AddressType::Absolute, 0);
        return;
    }
    if ((flags & SymExternal) && symbol) {
        if (value != 0 || (flags & SymSegment))
            items_->AddressItem(LinkItemCode::ExternalPlusOffset, TypeOf(flags), value);
        Chain& chain = ChainOf(*symbol);
        uint32_t head = chain.head;
        chain.head = (here & 0xFFFF) | (static_cast<uint32_t>(location.flags & SymSegment) << 16);
        value = static_cast<uint16_t>(head & 0xFFFF);
        flags = static_cast<uint16_t>(head >> 16);
        NoteLink(*symbol);
    }
    PlaceWord(TypeOf(flags), value);
}

void RelWriter::End(const SymbolTable& symbols, uint16_t start_flags, uint16_t start_value,
                    const SymbolRecord& location) {
    if (!items_) return;
    symbols.ForEachSymbol([&](const SymbolRecord& r) {
        if (r.flags & SymExternal) {
            auto chain = chains_.find(&r);
            uint32_t head = chain == chains_.end() ? 0 : chain->second.head;
            ItemStart(location);
            items_->AddressNameItem(LinkItemCode::ChainExternal, TypeOf(static_cast<uint16_t>(head >> 16)),
                                    static_cast<uint16_t>(head & 0xFFFF), r.name, 6);
        } else if (r.flags & SymPublic) {
            ItemStart(location);
            items_->AddressNameItem(LinkItemCode::DefineEntryPoint, TypeOf(r.flags), static_cast<uint16_t>(r.value),
                                    r.name, 6);
        }
    });
    ItemStart(location);
    items_->EndModule(TypeOf(start_flags), start_value);
    items_->EndFile();
    std::string reason;
    bool proper = CoverPlacedBytes(reason);
    sink_->Finish();
    items_.reset();
    bits_.reset();
    sink_.reset();
    heap_.GiveBack((links_.size() + chains_.size()) * kLinkCost);
    links_.clear();
    chains_.clear();
    if (proper) {
        files_.CloseFile(file_, name_, false);
    } else {
        files_.AbandonFile(file_, name_, reason);
    }
}

bool RelWriter::CoverPlacedBytes(std::string& reason) {
    const uint32_t code = reach_[static_cast<size_t>(AddressType::CodeRelative)];
    const uint32_t data = reach_[static_cast<size_t>(AddressType::DataRelative)];
    if (code > kSegmentLimit) reason = "its CSEG passes 64K";
    if (data > kSegmentLimit) reason = "its DSEG passes 64K";
    const uint32_t aseg = reach_[static_cast<size_t>(AddressType::Absolute)];
    // The linker's ASEG range runs from the lowest ASEG location with a 16-bit size too.
    if (aseg > aseg_low_ && aseg - aseg_low_ > kSegmentLimit) reason = "its ASEG passes 64K";
    if (aseg > kAsegEnd) reason = "its ASEG passes 0xFFFF";
    if (!reason.empty()) return false;
    if (code <= code_size_ && data <= data_size_) return true;
    // A size field is the low byte, then the high byte, each most significant bit first.
    auto field = [](uint32_t size) { return ((size & 0xFF) << 8) | (size >> 8); };
    sink_->SetBits(sizes_bit_ + kSizeValueAt, 16, field(std::max<uint32_t>(data_size_, data)));
    sink_->SetBits(sizes_bit_ + kSizeItemBits + kSizeValueAt, 16, field(std::max<uint32_t>(code_size_, code)));
    if (sink_->Rewrite()) return true;
    reason = "its sizes cannot be written";
    return false;
}

}  // namespace tvx
