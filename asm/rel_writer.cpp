// The link items of the REL module.
#include "asm/rel_writer.h"

#include <vector>

namespace tvx {
namespace {

using objfmt::AddressType;
using objfmt::LinkItemCode;
using objfmt::RpnOperator;

// Turns object bytes, words and symbols into link items that pass through an item writer and a bit
// writer into a block buffer and then the file. Begin builds that chain and writes the header,
// Byte, Word and SetLocation add the body, and End writes the trailer and takes the chain down. A
// null items_ marks a closed module, and those body calls and End then do nothing. The flag
// location_written_ delays the location item until another item needs it, while each external's
// symbol value holds the head of its reference chain between calls to Word.
constexpr size_t kSinkChunk = 1 << 16;

// The address type of a value's segment flags.
AddressType TypeOf(uint16_t flags) {
    // Data is tested first, so a value carrying both segment flags counts as data relative.
    if (flags & SymData) return AddressType::DataRelative;
    if (flags & SymCode) return AddressType::CodeRelative;
    return AddressType::Absolute;
}

}  // namespace

// The module's bytes, collected and written to the file in blocks.
class RelWriter::Sink : public objfmt::ByteSink {
public:
    explicit Sink(host::File& file) : file_(file) {}
    void PutByte(uint8_t b) override {
        pending_.push_back(b);
        if (pending_.size() >= kSinkChunk) Finish();
    }
    // Nothing flushes on destruction, so the last partial block reaches the file only through an
    // explicit call.
    void Finish() {
        if (!pending_.empty()) file_.Write(pending_.data(), pending_.size());
        pending_.clear();
    }

private:
    host::File& file_;
    std::vector<uint8_t> pending_;
};

RelWriter::RelWriter(FileAccess& files) : files_(files) {}
// Defined here because destroying the unique_ptr to Sink needs the complete class, which the
// header only declares.
RelWriter::~RelWriter() = default;

bool RelWriter::ItemStart(const SymbolRecord& location) {
    if (!items_) return false;
    if (!location_written_) {
        location_written_ = true;
        items_->AddressItem(LinkItemCode::SetLocationCounter, TypeOf(location.flags),
                            static_cast<uint16_t>(location.value));
    }
    return true;
}

void RelWriter::SetLocation(const SymbolRecord& location) {
    if (!items_) return;
    location_written_ = true;
    items_->AddressItem(LinkItemCode::SetLocationCounter, TypeOf(location.flags), static_cast<uint16_t>(location.value));
}

void RelWriter::Begin(const std::string& name, std::string_view module_name, const SymbolTable& symbols,
                      int32_t data_size, int32_t code_size, const SymbolRecord& location) {
    name_ = name;
    file_ = files_.OpenFile(name, true, false);
    // When the open fails items_ stays null, which turns the later calls of the module into
    // no-ops.
    if (!file_) return;
    // Each layer keeps working through the one built before it, so End resets them in the opposite
    // order.
    sink_ = std::make_unique<Sink>(*file_);
    bits_ = std::make_unique<objfmt::BitWriter>(*sink_);
    items_ = std::make_unique<objfmt::ItemWriter>(*bits_);
    // With the flag set no location item can get in among the header items; it is cleared at the
    // end so that the first body item brings the location.
    location_written_ = true;
    ItemStart(location);
    items_->NameItem(LinkItemCode::ProgramName, module_name, 7);
    symbols.ForEachSymbol([&](const SymbolRecord& r) {
        if (r.flags & SymPublic) items_->NameItem(LinkItemCode::EntrySymbol, r.name, 6);
    });
    items_->AddressItem(LinkItemCode::DefineDataSize, AddressType::Absolute, static_cast<uint16_t>(data_size));
    items_->AddressItem(LinkItemCode::DefineProgramSize, AddressType::CodeRelative, static_cast<uint16_t>(code_size));
    location_written_ = false;
}

void RelWriter::PushSequence(uint16_t value, uint16_t flags, const SymbolRecord* symbol) {
    if ((flags & SymExternal) && symbol) {
        items_->RpnExternalItem(symbol->name);
        // A plain reference needs only the name; an offset or a segment base is pushed second and
        // added.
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
    if (flags & SymRelocatable) {
        PushSequence(value, flags, symbol);
        if (flags & SymHigh) items_->RpnOperatorItem(RpnOperator::HighByte);
        items_->RpnOperatorItem(RpnOperator::StoreByte);
        // The stored value comes from the pushed expression, so the byte itself goes out as a zero
        // placeholder.
        items_->AbsoluteByte(0);
    } else {
        items_->AbsoluteByte(static_cast<uint8_t>(value & 0xFF));
    }
}

void RelWriter::Word(uint16_t value, uint16_t flags, SymbolRecord* symbol, const SymbolRecord& location,
                     uint32_t here) {
    if (!ItemStart(location)) return;
    // High and low halves go through the expression items and leave the external's chain
    // untouched.
    if (flags & (SymHigh | SymLow)) {
        PushSequence(value, flags, symbol);
        items_->RpnOperatorItem((flags & SymHigh) ? RpnOperator::HighByte : RpnOperator::LowByte);
        items_->RpnOperatorItem(RpnOperator::StoreWord);
        items_->AbsoluteByte(0);
        items_->AbsoluteByte(0);
        return;
    }
    if ((flags & SymExternal) && symbol) {
        // The offset needs its own item, written before value is replaced by the old chain head.
        if (value != 0 || (flags & SymSegment))
            items_->AddressItem(LinkItemCode::ExternalPlusOffset, TypeOf(flags), value);
        uint32_t head = static_cast<uint32_t>(symbol->value);
        // The head packs the address in the low 16 bits and the segment flags above. With the head
        // at 0x0010 and here at 0x0025, the word written holds 0x0010 and the symbol then holds
        // 0x0025.
        symbol->value =
            static_cast<int32_t>((here & 0xFFFF) | (static_cast<uint32_t>(location.flags & SymSegment) << 16));
        value = static_cast<uint16_t>(head & 0xFFFF);
        flags = static_cast<uint16_t>(head >> 16);
    }
    if (flags & SymSegment) {
        items_->RelocatableWord(TypeOf(flags), value);
    } else {
        items_->AbsoluteByte(static_cast<uint8_t>(value & 0xFF));
        items_->AbsoluteByte(static_cast<uint8_t>(value >> 8));
    }
}

void RelWriter::End(const SymbolTable& symbols, uint16_t start_flags, uint16_t start_value,
                    const SymbolRecord& location) {
    if (!items_) return;
    symbols.ForEachSymbol([&](const SymbolRecord& r) {
        // An external is tested first, so a symbol that is also public gets only its chain item.
        if (r.flags & SymExternal) {
            uint32_t head = static_cast<uint32_t>(r.value);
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
    // Must follow the last item and precede the resets, or the bytes still buffered would be lost.
    sink_->Finish();
    items_.reset();
    bits_.reset();
    sink_.reset();
    files_.CloseFile(file_, name_, false);
}

}  // namespace tvx
