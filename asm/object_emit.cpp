// Object code emission: the statement's code bytes and, in the second pass,
// the REL module's link items.
#include "asm/assembler.h"

namespace tvx {
namespace {

using objfmt::AddressType;
using objfmt::LinkItemCode;
using objfmt::RpnOperator;

constexpr size_t kSinkChunk = 1 << 16;

// The address type of a value's segment flags.
AddressType type_of(uint16_t flags) {
    if (flags & SymData) return AddressType::DataRelative;
    if (flags & SymCode) return AddressType::CodeRelative;
    return AddressType::Absolute;
}

}  // namespace

// Collects a finished byte of the module.
void RelSink::PutByte(uint8_t b) {
    pending_.push_back(b);
    if (pending_.size() >= kSinkChunk) finish();
}

// Writes the collected bytes to the file.
void RelSink::finish() {
    if (!pending_.empty()) file_.Write(pending_.data(), pending_.size());
    pending_.clear();
}

// Appends a byte to the statement's code bytes.
void Assembler::AppendCode(uint8_t b) { code_.push_back(b); }

// Starts an item of the REL stream: false without one; writes the pending
// location item first when the location is not yet written.
bool Assembler::RelItemStart() {
    if (!rel_items_) return false;
    if (!location_written_) {
        location_written_ = true;
        rel_items_->AddressItem(LinkItemCode::SetLocationCounter, type_of(location_->flags),
                                static_cast<uint16_t>(location_->value));
    }
    return true;
}

// Writes a SetLocationCounter item for the current location counter and segment.
void Assembler::EmitLocationCounter() {
    if (!rel_items_) return;
    location_written_ = true;
    rel_items_->AddressItem(LinkItemCode::SetLocationCounter, type_of(location_->flags),
                            static_cast<uint16_t>(location_->value));
}

// Opens the REL file and writes the module header.
void Assembler::BeginObjectModule() {
    if (!opts_.r) return;
    rel_file_ = files_.OpenFile(opts_.object_name, true, false);
    if (!rel_file_) return;
    rel_sink_ = std::make_unique<RelSink>(*rel_file_);
    rel_bits_ = std::make_unique<objfmt::BitWriter>(*rel_sink_);
    rel_items_ = std::make_unique<objfmt::ItemWriter>(*rel_bits_);
    location_written_ = true;
    RelItemStart();
    rel_items_->NameItem(LinkItemCode::ProgramName, module_name_, 7);
    symbols_.ForEachSymbol([&](const SymbolRecord& r) {
        if (r.flags & SymPublic) rel_items_->NameItem(LinkItemCode::EntrySymbol, r.name, 6);
    });
    rel_items_->AddressItem(LinkItemCode::DefineDataSize, AddressType::Absolute, static_cast<uint16_t>(data_size_));
    rel_items_->AddressItem(LinkItemCode::DefineProgramSize, AddressType::CodeRelative,
                            static_cast<uint16_t>(code_size_));
    location_written_ = false;
}

// Writes the push sequence of a value: the external (plus its offset) or the value itself.
void Assembler::PushSequence(uint16_t value, uint16_t flags, SymbolRecord* symbol) {
    if ((flags & SymExternal) && symbol) {
        rel_items_->RpnExternalItem(symbol->name);
        if (value != 0 || (flags & SymSegment)) {
            rel_items_->RpnValueItem(type_of(flags), value);
            rel_items_->RpnOperatorItem(RpnOperator::Add);
        }
        return;
    }
    rel_items_->RpnValueItem(type_of(flags), value);
}

// One byte of object code with its relocation.
void Assembler::EmitByte(uint16_t value, uint16_t flags, SymbolRecord* symbol) {
    if ((flags & SymExternal) && symbol)
        RecordXref(symbol, static_cast<uint32_t>(location_->value) + code_.size(), location_->flags, false);
    AppendCode(static_cast<uint8_t>((flags & SymHigh) ? value >> 8 : value & 0xFF));
    if (!pass_two_ || !RelItemStart()) return;
    if (flags & SymRelocatable) {
        PushSequence(value, flags, symbol);
        if (flags & SymHigh) rel_items_->RpnOperatorItem(RpnOperator::HighByte);
        rel_items_->RpnOperatorItem(RpnOperator::StoreByte);
        rel_items_->AbsoluteByte(0);
    } else {
        rel_items_->AbsoluteByte(static_cast<uint8_t>(value & 0xFF));
    }
}

// One 16-bit word of object code, low byte first, with its relocation or
// its link in an external chain.
void Assembler::EmitWord(uint16_t value, uint16_t flags, SymbolRecord* symbol) {
    if ((flags & SymExternal) && symbol)
        RecordXref(symbol, static_cast<uint32_t>(location_->value) + code_.size(), location_->flags, false);
    AppendCode(static_cast<uint8_t>((flags & SymHigh) ? value >> 8 : value & 0xFF));
    AppendCode(static_cast<uint8_t>((flags & (SymHigh | SymLow)) ? 0 : value >> 8));
    if (!pass_two_ || !RelItemStart()) return;
    if (flags & (SymHigh | SymLow)) {
        PushSequence(value, flags, symbol);
        rel_items_->RpnOperatorItem((flags & SymHigh) ? RpnOperator::HighByte : RpnOperator::LowByte);
        rel_items_->RpnOperatorItem(RpnOperator::StoreWord);
        rel_items_->AbsoluteByte(0);
        rel_items_->AbsoluteByte(0);
        return;
    }
    if ((flags & SymExternal) && symbol) {
        if (value != 0 || (flags & SymSegment))
            rel_items_->AddressItem(LinkItemCode::ExternalPlusOffset, type_of(flags), value);
        uint32_t head = static_cast<uint32_t>(symbol->value);
        uint32_t here = static_cast<uint32_t>(location_->value) + code_.size() - 2;
        symbol->value = static_cast<int32_t>((here & 0xFFFF) | (static_cast<uint32_t>(location_->flags & SymSegment) << 16));
        value = static_cast<uint16_t>(head & 0xFFFF);
        flags = static_cast<uint16_t>(head >> 16);
    }
    if (flags & SymSegment) {
        rel_items_->RelocatableWord(type_of(flags), value);
    } else {
        rel_items_->AbsoluteByte(static_cast<uint8_t>(value & 0xFF));
        rel_items_->AbsoluteByte(static_cast<uint8_t>(value >> 8));
    }
}

// Writes the module trailer (external chains, entry points, end), the end of
// the file, and closes it.
void Assembler::EndObjectModule() {
    if (!rel_items_) return;
    symbols_.ForEachSymbol([&](const SymbolRecord& r) {
        if (r.flags & SymExternal) {
            uint32_t head = static_cast<uint32_t>(r.value);
            RelItemStart();
            rel_items_->AddressNameItem(LinkItemCode::ChainExternal, type_of(static_cast<uint16_t>(head >> 16)),
                                        static_cast<uint16_t>(head & 0xFFFF), r.name, 6);
        } else if (r.flags & SymPublic) {
            RelItemStart();
            rel_items_->AddressNameItem(LinkItemCode::DefineEntryPoint, type_of(r.flags),
                                        static_cast<uint16_t>(r.value), r.name, 6);
        }
    });
    RelItemStart();
    rel_items_->EndModule(type_of(start_flags_), start_value_);
    rel_items_->EndFile();
    rel_sink_->finish();
    rel_items_.reset();
    rel_bits_.reset();
    rel_sink_.reset();
    files_.CloseFile(rel_file_, opts_.object_name, false);
}

}  // namespace tvx
